/*
 * Negotiates macOS models as free functions. Support is asked with GetValue and the choice is
 * announced with SetValue: CoreGraphics for drawing, Cocoa or else Carbon for events. The drawing
 * result feeds initPluginEventMac.
 */
#include "PluginAuto/MacModels/MacModelChoice.h"

#include <stdint.h>

#include "NpapiCore/NpapiBrowserHost.h"

namespace FB {

namespace {

bool browserSupports(const Npapi::NpapiBrowserHostPtr& host, NPNVariable variable) {
  // Starts false, so a failed or unwritten answer reads as unsupported.
  NPBool answer = false;
  return host->GetValue(variable, &answer) == NPERR_NO_ERROR && answer;
}

// Model numbers travel in the pointer itself.
bool tellBrowser(const Npapi::NpapiBrowserHostPtr& host, NPPVariable variable, int model) {
  // For example, CoreGraphics (1) is sent as pointer value 1.
  void* value = reinterpret_cast<void*>(static_cast<intptr_t>(model));
  return host->SetValue(variable, value) == NPERR_NO_ERROR;
}

}  // namespace

int initPluginWindowMac(const Npapi::NpapiBrowserHostPtr& host, const std::string& model) {
  // Only this exact text reaches the browser; any other text returns none without a query.
  if (model == "NPDrawingModelCoreGraphics") return initPluginWindowMac(host);
  return kNoDrawingModel;
}

int initPluginWindowMac(const Npapi::NpapiBrowserHostPtr& host) {
  int model = kNoDrawingModel;
  initPluginWindowMac_CG(host, model);
  return model;
}

bool initPluginWindowMac_CG(const Npapi::NpapiBrowserHostPtr& host, int& drawingModel) {
  // Reset first, so each failure leaves none in the output.
  drawingModel = kNoDrawingModel;
  if (!browserSupports(host, NPNVsupportsCoreGraphicsBool)) return false;
  if (!tellBrowser(host, NPPVpluginDrawingModel, NPDrawingModelCoreGraphics)) return false;
  drawingModel = NPDrawingModelCoreGraphics;
  return true;
}

int initPluginEventMac(const Npapi::NpapiBrowserHostPtr& host, int drawingModel) {
  // No drawing model means no event model, and the browser is not asked.
  if (drawingModel != NPDrawingModelCoreGraphics) return kNoEventModel;
  if (browserSupports(host, NPNVsupportsCocoaBool) &&
      tellBrowser(host, NPPVpluginEventModel, NPEventModelCocoa)) {
    return NPEventModelCocoa;
  }
  // Carbon is the browser's default, so it is not announced.
  return NPEventModelCarbon;
}

}  // namespace FB
