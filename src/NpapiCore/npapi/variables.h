#ifndef NPAPICORE_NPAPI_VARIABLES_H_
#define NPAPICORE_NPAPI_VARIABLES_H_

// Selectors of the get/set value calls and the models negotiated through
// them. Every platform sees every selector: the macOS window and event logic
// is portable code tested on Linux, and a selector the browser does not know
// is simply refused by it. Each enum is a plain int on every target.

#include "NpapiCore/npapi/platform.h"

// Plug-in variables: NPP_GetValue, NP_GetValue and NPN_SetValue.
enum NPPVariable {
  NPPVpluginNameString = 1,
  NPPVpluginDescriptionString,
  NPPVpluginWindowBool,  // NPN_SetValue: the pointer value itself; NULL = windowless
  NPPVpluginTransparentBool,
  NPPVjavaClass,
  NPPVpluginWindowSize,
  NPPVpluginTimerInterval,
  NPPVpluginScriptableInstance = (10 | NP_ABI_MASK),
  NPPVpluginScriptableIID = 11,
  NPPVjavascriptPushCallerBool = 12,
  NPPVpluginKeepLibraryInMemory = 13,
  NPPVpluginNeedsXEmbed = 14,
  NPPVpluginScriptableNPObject = 15,  // answer carries one reference for the browser
  NPPVformValue = 16,                 // answer allocated with NPN_MemAlloc
  NPPVpluginUrlRequestsDisplayedBool = 17,
  NPPVpluginWantsAllNetworkStreams = 18,
  NPPVpluginNativeAccessibleAtkPlugId = 19,
  NPPVpluginCancelSrcStream = 20,
  NPPVsupportsAdvancedKeyHandling = 21,
  NPPVpluginUsesDOMForCursorBool = 22,
  NPPVpluginDrawingModel = 1000,  // NPN_SetValue: the model number as the pointer value
  NPPVpluginEventModel = 1001,    // likewise
  NPPVpluginCoreAnimationLayer = 1003,
  NPPVpluginIsPlayingAudio = 4000
};

// Browser variables: NPN_GetValue; a few reach the plug-in through
// NPP_SetValue. Every ...Bool answer is written as exactly one byte.
enum NPNVariable {
  NPNVxDisplay = 1,
  NPNVxtAppContext,
  NPNVnetscapeWindow,
  NPNVjavascriptEnabledBool,
  NPNVasdEnabledBool,
  NPNVisOfflineBool,
  NPNVserviceManager = (10 | NP_ABI_MASK),
  NPNVDOMElement = (11 | NP_ABI_MASK),
  NPNVDOMWindow = (12 | NP_ABI_MASK),
  NPNVToolkit = (13 | NP_ABI_MASK),
  NPNVSupportsXEmbedBool = 14,
  NPNVWindowNPObject = 15,         // answer carries a reference the plug-in releases
  NPNVPluginElementNPObject = 16,  // likewise
  NPNVSupportsWindowless = 17,
  NPNVprivateModeBool = 18,
  NPNVsupportsAdvancedKeyHandling = 21,
  NPNVdocumentOrigin = 22,  // answer allocated by the browser; free with NPN_MemFree
  NPNVCSSZoomFactor = 23,   // a double
  NPNVpluginDrawingModel = 1000,
  NPNVcontentsScaleFactor = 1001,  // a double
  NPNVsupportsQuickDrawBool = 2000,
  NPNVsupportsCoreGraphicsBool = 2001,
  NPNVsupportsOpenGLBool = 2002,
  NPNVsupportsCoreAnimationBool = 2003,
  NPNVsupportsInvalidatingCoreAnimationBool = 2004,
  NPNVsupportsAsyncBitmapSurfaceBool = 2007,
  NPNVsupportsAsyncWindowsDXGISurfaceBool = 2008,
  NPNVpreferredDXGIAdapter = 2009,
  NPNVsupportsCarbonBool = 3000,
  NPNVsupportsCocoaBool = 3001,
  NPNVsupportsUpdatedCocoaTextInputBool = 3002,
  NPNVmuteAudioBool = 4000,
  NPNVsupportsCompositingCoreAnimationPluginsBool = 74656
};

enum NPNToolkitType { NPNVGtk12 = 1, NPNVGtk2 };

enum NPNURLVariable { NPNURLVCookie = 501, NPNURLVProxy };

// QuickDraw and Carbon exist only for 32-bit macOS browsers, and modern ones
// refuse them; the defaults there are QuickDraw and Carbon, so a plug-in must
// select Core Graphics and Cocoa explicitly while NPP_New runs.
enum NPDrawingModel {
  NPDrawingModelDUMMY = 0,
  NPDrawingModelQuickDraw = 0,
  NPDrawingModelCoreGraphics = 1,
  NPDrawingModelOpenGL = 2,
  NPDrawingModelCoreAnimation = 3,
  NPDrawingModelInvalidatingCoreAnimation = 4,
  NPDrawingModelSyncWin = 5,
  NPDrawingModelSyncX = 6,
  NPDrawingModelAsyncBitmapSurface = 7,
  NPDrawingModelAsyncWindowsDXGISurface = 8
};

enum NPEventModel { NPEventModelCarbon = 0, NPEventModelCocoa = 1 };

enum NPFocusDirection { NPFocusNext = 0, NPFocusPrevious = 1 };

enum NPCoordinateSpace {
  NPCoordinateSpacePlugin = 1,
  NPCoordinateSpaceWindow,
  NPCoordinateSpaceFlippedWindow,
  NPCoordinateSpaceScreen,
  NPCoordinateSpaceFlippedScreen
};

#endif  // NPAPICORE_NPAPI_VARIABLES_H_
