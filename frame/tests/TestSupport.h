// A scratch folder per test, reachable as drive C: through the drive table.
#pragma once

#include <gtest/gtest.h>

#include "link_test/ScratchDrive.h"
#include "win/mbcs.h"

namespace frame_test {

using link_test::ScratchDrive;

}  // namespace frame_test
