// Everything of the class-library stand-in in one include.
#pragma once

#include "classlib/Actions.h"
#include "classlib/CFile.h"
#include "classlib/CString.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Host.h"
#include "classlib/Model.h"
#include "classlib/Resource.h"
#include "classlib/WinApp.h"
#include "classlib/Wnd.h"
