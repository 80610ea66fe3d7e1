// The demo's wizard walked straight through to an installation, for tests whose subject is not
// the wizard itself but a run that shows it.
#pragma once

#include <string>

#include "harness/ui_driver.h"
#include "tools/builder/builder.h"

namespace e2e {

// In a run of the demo package that shows its wizard: Next on the welcome page, the licence
// agreed, installDirectory typed on the directory page (and created after its question), Next
// on the confirmation page, the end page once the progress page has installed, then Next on the
// closing page, which ends the run. False, with test failures naming the page, when a page does
// not come.
bool WalkDemoWizard(UiDriver& ui, const TextTable& texts, const std::string& installDirectory);

}  // namespace e2e
