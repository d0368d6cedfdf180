// The application object of the consolidated-tax program.
#include "statements/ControlZVQP58.h"

namespace {

statements::ClControlZVQP58 theApp;

}  // namespace
