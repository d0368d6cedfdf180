// The application object of the depreciation asset export.
#include "asset_export/ControlZVN57.h"

namespace {

asset_export::ClControlZVN57 theApp;

}  // namespace
