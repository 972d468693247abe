/*
 * Loads a module with libxmp only to read its description, then lets it go; nothing is played.
 */
#include "web_edition/module_facts.h"

#include <xmp.h>

namespace tarnwick {

bool readModuleFacts(const std::string& modulePath, ModuleFacts& facts, std::string& error) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, const_cast<char*>(modulePath.c_str())) != 0) {
    xmp_free_context(context);
    error = modulePath + ": not a module libxmp can play";
    return false;
  }
  xmp_module_info info{};
  xmp_get_module_info(context, &info);
  const xmp_module& module = *info.mod;
  // The module belongs to the context, so its names and counts are copied before the release; the
  // context itself is freed last.
  facts = {module.type, module.name, module.chn, module.pat, module.ins, module.smp, module.len};
  xmp_release_module(context);
  xmp_free_context(context);
  return true;
}

}  // namespace tarnwick
