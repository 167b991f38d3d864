/*
 * Builds the object that page script calls. Every member is registered through
 * registerServedMethod, so each call first runs ensurePageServed and reaches its method only if
 * that returns without throwing. ensurePageServed goes through a weak pointer to the plug-in
 * object, which keeps its verdict. updatePlugin hands its work to an updater built with the
 * built-in package keys and given the same browser host.
 */
#include "zvkinstallplugin/zvkinstallpluginAPI.h"

#include <boost/make_shared.hpp>

#include "common/errorTable.h"
#include "common/packageKeys.h"
#include "common/zvkhelpers.h"
#include "ScriptingCore/script_error.h"
#include "talk/base/logging.h"
#include "zvkinstallplugin/zvkinstallplugin.h"

namespace zvk {

zvkinstallpluginAPI::zvkinstallpluginAPI(const boost::shared_ptr<zvkinstallplugin>& plugin,
                                         const FB::BrowserHostPtr& host)
    // Vendor pages may read a member as a function and call it later.
    : FB::JSAPIAuto("<JSAPI-Auto Javascript Object>", FB::JSAPIAuto::MethodObjectsOn),
      m_updater(boost::make_shared<zvkupdateAPI>(builtInPackageKeys())),
      m_plugin(plugin),
      m_host(host) {
  m_updater->setBrowserHost(host);
  // Any new member should also be registered this way: registerMethod on its own would let script
  // call it with no page check.
  registerServedMethod("echo", FB::make_method(this, &zvkinstallpluginAPI::echo));
  registerServedMethod("updatePlugin", FB::make_method(this, &zvkinstallpluginAPI::updatePlugin));
  registerServedMethod("getVersion", FB::make_method(this, &zvkinstallpluginAPI::getVersion));
  registerServedMethod("getErrorString",
                       FB::make_method(this, &zvkinstallpluginAPI::getErrorString));
  registerServedMethod("getMasterVersion",
                       FB::make_method(this, &zvkinstallpluginAPI::getMasterVersion));
  registerServedMethod("getPackageType",
                       FB::make_method(this, &zvkinstallpluginAPI::getPackageType));
  registerServedMethod("getInstallType",
                       FB::make_method(this, &zvkinstallpluginAPI::getInstallType));
}

zvkinstallpluginAPI::~zvkinstallpluginAPI() {}

void zvkinstallpluginAPI::registerServedMethod(const std::string& name,
                                               const FB::CallMethodFunctor& method) {
  // The check runs on every call, not once at registration, so a page judged later is still
  // checked.
  registerMethod(name, [this, method](const FB::VariantList& args) {
    ensurePageServed();
    return method(args);
  });
}

void zvkinstallpluginAPI::ensurePageServed() {
  // The weak pointer keeps the scripting object from holding the plug-in alive; once it is gone,
  // script gets the refusal text, never the no-window text.
  boost::shared_ptr<zvkinstallplugin> plugin = m_plugin.lock();
  if (!plugin) throw FB::script_error(kRefusalText);
  plugin->ensurePageServed();
}

void zvkinstallpluginAPI::updatePlugin(const std::string& url, const FB::JSObjectPtr& success,
                                       const FB::JSObjectPtr& failure,
                                       const FB::JSObjectPtr& progress) {
  // The arguments are passed on unchanged; this object does no checks of its own on the URL or the
  // three functions.
  m_updater->updatePlugin(url, success, failure, progress);
}

std::string zvkinstallpluginAPI::getVersion() { return kPluginVersion; }

std::string zvkinstallpluginAPI::getErrorString(int code) {
  LOG(LS_INFO) << "getErrorString"
               << ": " << code;
  return errorText(code);
}

std::string zvkinstallpluginAPI::getMasterVersion() { return findMasterPluginVersion(); }

}  // namespace zvk
