// What the registry rule asks the system for the keys of one group: a key of a service below
// System\CurrentControlSet\Services goes only when the service's ImagePath names a file that the
// same group records (so that Services\Tcpip never does).
#pragma once

#include "uninstaller/registry_rules.h"

KeyContext KeyContextOf(const UninstallData& data, const UninstallGroupIndex& group);
