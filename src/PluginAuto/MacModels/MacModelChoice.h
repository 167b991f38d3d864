#ifndef PLUGINAUTO_MACMODELS_MACMODELCHOICE_H_
#define PLUGINAUTO_MACMODELS_MACMODELCHOICE_H_

// The drawing and event models a macOS instance agrees on with the browser
// while NPP_New runs. The only drawing model used is CoreGraphics; events
// are Cocoa's when the browser takes them, else Carbon's.

#include <string>

#include <boost/shared_ptr.hpp>

namespace FB {

namespace Npapi {
class NpapiBrowserHost;
typedef boost::shared_ptr<NpapiBrowserHost> NpapiBrowserHostPtr;
}  // namespace Npapi

enum { kNoDrawingModel = -1, kNoEventModel = -1 };

// CoreGraphics for exactly "NPDrawingModelCoreGraphics" when the browser
// agrees; any other text gives none without asking the browser.
int initPluginWindowMac(const Npapi::NpapiBrowserHostPtr& host, const std::string& model);
// CoreGraphics when the browser agrees, else none.
int initPluginWindowMac(const Npapi::NpapiBrowserHostPtr& host);
// Asks the browser for CoreGraphics and tells it so; true and CoreGraphics
// in `drawingModel` when both succeed, else false and none.
bool initPluginWindowMac_CG(const Npapi::NpapiBrowserHostPtr& host, int& drawingModel);
// Cocoa when the browser supports and accepts it, else Carbon (the browser
// is then not told); none without a drawing model.
int initPluginEventMac(const Npapi::NpapiBrowserHostPtr& host, int drawingModel);

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_MACMODELCHOICE_H_
