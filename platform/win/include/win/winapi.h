// Everything of the Windows API stand-in in one include.
#pragma once

#include "win/mbcs.h"
#include "win/paths.h"
#include "win/profile.h"
#include "win/types.h"
#include "win/window.h"
#include "win/winsys.h"
