// The plug-in table's dispatchers. Each finds the instance behind the NPP,
// holds the plug-in for the whole call, and forwards. Nothing may unwind into
// the browser: NPP_New maps exceptions to its error results, every other
// dispatcher logs what it catches and returns its failure result.

#include <new>

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiInstanceData.h"
#include "NpapiCore/NpapiPlugin.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"
#include "PluginCore/FactoryBase.h"
#include "talk/base/logging.h"

namespace FB {
namespace Npapi {

namespace {

// Gives null both for a null NPP and for one whose pdata is unset. pdata is set only at the end of
// a successful newInstance and cleared in NPP_Destroy before the data is deleted, so a dispatcher
// called after destruction finds nothing.
NpapiInstanceData* instanceData(NPP instance) {
  return instance ? static_cast<NpapiInstanceData*>(instance->pdata) : nullptr;
}

void logCaught(const char* where, const char* what) { LOG(LS_ERROR) << where << ": " << what; }

// Runs call(plugin) with the plug-in held. No instance: noInstance; an empty
// plug-in reference: noPlugin; an exception: failed.
template <class Result, class Call>
Result forward(const char* where, NPP instance, Result noInstance, Result noPlugin, Result failed,
               const Call& call) {
  NpapiInstanceData* data = instanceData(instance);
  if (!data) return noInstance;
  try {
    // The local copy holds the plug-in for the whole call. If the call leads the page to destroy
    // the instance, NPP_Destroy deletes `data`, but the plug-in survives until this copy goes, and
    // `data` is not read again after this line.
    NpapiPluginPtr plugin(data->plugin);
    if (!plugin) return noPlugin;
    return call(*plugin);
  } catch (const std::exception& e) {
    logCaught(where, e.what());
  } catch (...) {
    logCaught(where, "unknown exception");
  }
  // Reached only after an exception was caught and logged.
  return failed;
}

// The same for the calls without a result.
template <class Call>
void forwardVoid(const char* where, NPP instance, const Call& call) {
  // Every outcome maps to 0 and is thrown away. The lambda captures `call` by reference, which is
  // sound because forward runs it before returning.
  forward<int>(where, instance, 0, 0, 0, [&call](NpapiPlugin& p) {
    call(p);
    return 0;
  });
}

// Order matters. The host gets its copy of the module's table before the factory sees it, so the
// plug-in starts with a working host. pdata is written only after the instance is registered with
// OneShotManager, and if the factory gives no plug-in, pdata stays untouched.
NPError newInstance(const void* moduleKey, NPMIMEType pluginType, NPP instance, int16_t argc,
                    char** argn, char** argv) {
  NpapiPluginModule* module = NpapiPluginModule::findOrCreateModule(moduleKey);
  NpapiBrowserHostPtr host = boost::make_shared<NpapiBrowserHost>(module, instance);
  host->setBrowserFuncs(&module->netscapeFuncs());
  // A null MIME type reaches the factory as an empty string, while initialize below still receives
  // the original pointer.
  NpapiPluginPtr plugin = factoryInstance()->makeNpapiInstance(host, pluginType ? pluginType : "");
  // An empty plug-in from the factory is reported as out of memory.
  if (!plugin) return NPERR_OUT_OF_MEMORY_ERROR;
  NpapiInstanceData* data = new NpapiInstanceData();
  data->host = host;
  data->plugin = plugin;
  OneShotManager::get().addInstance(instance);
  instance->pdata = data;
  plugin->initialize(pluginType, argc, argn, argv);
  return NPERR_NO_ERROR;
}

}  // namespace

NPError NpapiPluginModule::NPP_New(NPMIMEType pluginType, NPP instance, uint16_t /*mode*/,
                                   int16_t argc, char** argn, char** argv, NPSavedData* /*saved*/) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  // This must be read here, in the function the browser calls. Inside a helper, the return address
  // would point back into NPP_New instead of at its caller.
  const void* moduleKey = callerModuleKey(__builtin_return_address(0));
  try {
    return newInstance(moduleKey, pluginType, instance, argc, argn, argv);
  } catch (const std::bad_alloc& e) {
    LOG(LS_ERROR) << "NPP_New failed: " << e.what();
    return NPERR_OUT_OF_MEMORY_ERROR;
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "NPP_New failed: " << e.what();
    return NPERR_GENERIC_ERROR;
  } catch (...) {
    LOG(LS_ERROR) << "NPP_New failed: unknown exception";
    return NPERR_GENERIC_ERROR;
  }
}

NPError NpapiPluginModule::NPP_Destroy(NPP instance, NPSavedData** /*save*/) {
  NpapiInstanceData* data = instanceData(instance);
  if (!data) return NPERR_INVALID_INSTANCE_ERROR;
  // The copy keeps the host alive past `delete data`, which drops the instance's own reference.
  // letGo then decides whether a running call into one of its objects must keep it longer.
  NpapiBrowserHostPtr host(data->host);
  try {
    // The host shuts down before the plug-in tears down. An exception in either step skips the
    // rest of this block but not the cleanup below.
    if (host) host->shutdown();
    if (data->plugin) data->plugin->tearDown();
  } catch (const std::exception& e) {
    logCaught("NPP_Destroy", e.what());
  } catch (...) {
    logCaught("NPP_Destroy", "unknown exception");
  }
  // Whatever the teardown did, the instance is gone for the browser.
  instance->pdata = nullptr;
  // The instance is unregistered only after pdata is cleared, so a dispatcher reached from here on
  // sees no instance.
  OneShotManager::get().removeInstance(instance);
  try {
    delete data;
    // Last use of `host`: after the move, this frame holds no reference. The host is destroyed
    // here unless a running call keeps it.
    NpapiBrowserHost::letGo(std::move(host));
  } catch (...) {
    logCaught("NPP_Destroy", "exception while releasing the instance");
  }
  // The browser always hears success, even when teardown threw.
  return NPERR_NO_ERROR;
}

NPError NpapiPluginModule::NPP_SetWindow(NPP instance, NPWindow* window) {
  // An instance whose plug-in reference is empty counts as a successful SetWindow.
  return forward<NPError>("NPP_SetWindow", instance, NPERR_INVALID_INSTANCE_ERROR, NPERR_NO_ERROR,
                          NPERR_GENERIC_ERROR, [=](NpapiPlugin& p) { return p.SetWindow(window); });
}

NPError NpapiPluginModule::NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream,
                                         NPBool seekable, uint16_t* stype) {
  return forward<NPError>("NPP_NewStream", instance, NPERR_INVALID_INSTANCE_ERROR,
                          NPERR_GENERIC_ERROR, NPERR_GENERIC_ERROR, [=](NpapiPlugin& p) {
                            return p.NewStream(type, stream, seekable, stype);
                          });
}

NPError NpapiPluginModule::NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  return forward<NPError>("NPP_DestroyStream", instance, NPERR_INVALID_INSTANCE_ERROR,
                          NPERR_GENERIC_ERROR, NPERR_GENERIC_ERROR,
                          [=](NpapiPlugin& p) { return p.DestroyStream(stream, reason); });
}

int32_t NpapiPluginModule::NPP_WriteReady(NPP instance, NPStream* stream) {
  // A failure gives a negative count, so the browser ends the stream.
  return forward<int32_t>("NPP_WriteReady", instance, NPERR_INVALID_INSTANCE_ERROR,
                          NPERR_GENERIC_ERROR, -1,
                          [=](NpapiPlugin& p) { return p.WriteReady(stream); });
}

int32_t NpapiPluginModule::NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                     void* buffer) {
  return forward<int32_t>("NPP_Write", instance, NPERR_INVALID_INSTANCE_ERROR, NPERR_GENERIC_ERROR,
                          -1, [=](NpapiPlugin& p) { return p.Write(stream, offset, len, buffer); });
}

void NpapiPluginModule::NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  forwardVoid("NPP_StreamAsFile", instance, [=](NpapiPlugin& p) { p.StreamAsFile(stream, fname); });
}

void NpapiPluginModule::NPP_Print(NPP instance, NPPrint* platformPrint) {
  forwardVoid("NPP_Print", instance, [=](NpapiPlugin& p) { p.Print(platformPrint); });
}

int16_t NpapiPluginModule::NPP_HandleEvent(NPP instance, void* event) {
  // All three fallbacks are 0, the same as a plug-in returning 0.
  return forward<int16_t>("NPP_HandleEvent", instance, 0, 0, 0,
                          [=](NpapiPlugin& p) { return p.HandleEvent(event); });
}

void NpapiPluginModule::NPP_URLNotify(NPP instance, const char* url, NPReason reason,
                                      void* notifyData) {
  forwardVoid("NPP_URLNotify", instance,
              [=](NpapiPlugin& p) { p.URLNotify(url, reason, notifyData); });
}

namespace {

// Answers without an instance, which can be a null NPP or one with no data. Only the name and
// description are known; every other variable fails. The returned pointers come from the module's
// static functions.
NPError moduleAnswer(NPPVariable variable, void* value) {
  try {
    switch (variable) {
      case NPPVpluginNameString:
        *static_cast<const char**>(value) = NpapiPluginModule::pluginNameText();
        return NPERR_NO_ERROR;
      case NPPVpluginDescriptionString:
        *static_cast<const char**>(value) = NpapiPluginModule::pluginDescriptionText();
        return NPERR_NO_ERROR;
      default: return NPERR_GENERIC_ERROR;
    }
  } catch (...) {
    logCaught("NPP_GetValue", "exception while naming the plug-in");
    return NPERR_GENERIC_ERROR;
  }
}

}  // namespace

NPError NpapiPluginModule::NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  // A null NPP, or one not yet or no longer set up, gets the module's answer. With data but no
  // plug-in, the call succeeds without writing `value`.
  if (!instanceData(instance)) return moduleAnswer(variable, value);
  return forward<NPError>("NPP_GetValue", instance, NPERR_GENERIC_ERROR, NPERR_NO_ERROR,
                          NPERR_GENERIC_ERROR,
                          [=](NpapiPlugin& p) { return p.GetValue(variable, value); });
}

NPError NpapiPluginModule::NPP_SetValue(NPP instance, NPNVariable variable, void* value) {
  // Unlike NPP_GetValue, a missing instance here is an error rather than a module-level answer.
  return forward<NPError>("NPP_SetValue", instance, NPERR_INVALID_INSTANCE_ERROR,
                          NPERR_GENERIC_ERROR, NPERR_GENERIC_ERROR,
                          [=](NpapiPlugin& p) { return p.SetValue(variable, value); });
}

// The browser says how large its table is; an entry past that size is not
// ours to write.
#define ZVK_WRITE_COVERED(member, dispatcher)                          \
  do {                                                                 \
    if (NP_TABLE_COVERS(pFuncs, member)) pFuncs->member = &dispatcher; \
  } while (0)

// Fills only the entries the browser's declared size reaches. Anything past that size is left as
// the browser gave it, so a short table is never overrun.
void NpapiPluginModule::getPluginFuncs(NPPluginFuncs* pFuncs) {
  ZVK_WRITE_COVERED(newp, NPP_New);
  ZVK_WRITE_COVERED(destroy, NPP_Destroy);
  ZVK_WRITE_COVERED(setwindow, NPP_SetWindow);
  ZVK_WRITE_COVERED(newstream, NPP_NewStream);
  ZVK_WRITE_COVERED(destroystream, NPP_DestroyStream);
  ZVK_WRITE_COVERED(asfile, NPP_StreamAsFile);
  ZVK_WRITE_COVERED(writeready, NPP_WriteReady);
  ZVK_WRITE_COVERED(write, NPP_Write);
  ZVK_WRITE_COVERED(print, NPP_Print);
  ZVK_WRITE_COVERED(event, NPP_HandleEvent);
  ZVK_WRITE_COVERED(urlnotify, NPP_URLNotify);
  ZVK_WRITE_COVERED(getvalue, NPP_GetValue);
  ZVK_WRITE_COVERED(setvalue, NPP_SetValue);
}

#undef ZVK_WRITE_COVERED

}  // namespace Npapi
}  // namespace FB
