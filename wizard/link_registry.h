// The links of the controls on screen: one registry per process, each slot a control with the link
// table that ParseMarkup made for it. Lives from the first registration until ClearLinks.
// Platform-neutral (controls as void*).
#pragma once
#include <stdint.h>

constexpr int LinkRegistrySlots = 52;
constexpr int LinkRegistryUsable = 50;  // registration and look-up stop here

// Gives the registry the table (a block of AllocateMemory), replacing and freeing the control's
// earlier one. 0 when it was stored; 1 when the registry is full or cannot be created, and the
// table is freed: such a control has no links.
int RegisterLinks(void* control, uint8_t* links);
// The target of the control's link with that key, or null.
const char* FindLink(void* control, int32_t key);
// Frees every table and the registry.
void ClearLinks();
