#include "wizard/link_registry.h"

#include "common/memory.h"
#include "wizard/markup_parser.h"

namespace {

struct LinkSlot {
  void* control;  // null ends the used part
  uint8_t* links;
};

LinkSlot* g_registry = nullptr;

// The slot that holds control, else the first free one; null when the usable slots are all
// taken by other controls.
LinkSlot* FindSlot(void* control) {
  for (int i = 0; i < LinkRegistryUsable; i++) {
    if (!g_registry[i].control || g_registry[i].control == control) return &g_registry[i];
  }
  return nullptr;
}

}  // namespace

int RegisterLinks(void* control, uint8_t* links) {
  if (!control) {
    FreeMemory(links);
    return 1;
  }
  if (!g_registry) g_registry = (LinkSlot*)AllocateMemory(LinkRegistrySlots * sizeof(LinkSlot));
  LinkSlot* slot = g_registry ? FindSlot(control) : nullptr;
  // A control beyond the usable slots gets no links rather than a slot past the registry.
  if (!slot) {
    FreeMemory(links);
    return 1;
  }
  // The slot after a new one is already empty: the registry starts zeroed and is filled in order.
  if (slot->control == control) FreeMemory(slot->links);
  slot->control = control;
  slot->links = links;
  return 0;
}

const char* FindLink(void* control, int32_t key) {
  if (!g_registry) return nullptr;
  LinkSlot* slot = FindSlot(control);
  if (!slot || slot->control != control) return nullptr;
  return FindLinkTarget(slot->links, key);
}

void ClearLinks() {
  if (!g_registry) return;
  for (int i = 0; i < LinkRegistryUsable && g_registry[i].control; i++) FreeMemory(g_registry[i].links);
  ReleaseMemory(g_registry);
}
