/*
 * Declares the function-pointer types and the two tables through which browser and plug-in call
 * each other, plus NP_TABLE_COVERS for testing whether a table reaches an entry. The plug-in fills
 * NPPluginFuncs for the browser; the browser passes NPNetscapeFuncs, which the plug-in only reads.
 * For example, installOneShotHandOver takes pluginthreadasynccall only after NP_TABLE_COVERS
 * succeeds. Member order fixes each pointer's offset, so reordering, inserting or removing a
 * member changes the binary interface.
 */
#ifndef NPAPICORE_NPAPI_FUNCTION_TABLES_H_
#define NPAPICORE_NPAPI_FUNCTION_TABLES_H_

// The two function tables. Both start with a 16-bit size and version, then
// one pointer per entry in the fixed order below (which is not the order the
// functions are usually listed in). Browsers leave entries NULL and hand out
// shorter tables, so an entry is usable only if NP_TABLE_COVERS says the
// table reaches it and the pointer is not NULL.

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/scripting.h"
#include "NpapiCore/npapi/structs.h"
#include "NpapiCore/npapi/variables.h"

extern "C" {

// Entries the plug-in provides.
typedef NPError (*NPP_NewFn)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                             char** argn, char** argv, NPSavedData* saved);
// save lets the plug-in hand back data that the browser may later pass to NPP_New as its saved
// argument.
typedef NPError (*NPP_DestroyFn)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowFn)(NPP instance, NPWindow* window);
// stype is in and out: the plug-in writes one of NP_NORMAL, NP_SEEK, NP_ASFILE or NP_ASFILEONLY
// into it.
typedef NPError (*NPP_NewStreamFn)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                   uint16_t* stype);
typedef NPError (*NPP_DestroyStreamFn)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileFn)(NPP instance, NPStream* stream, const char* fname);
// Returns how many bytes the plug-in will accept in the next write; NP_MAXREADY means no limit.
typedef int32_t (*NPP_WriteReadyFn)(NPP instance, NPStream* stream);
// offset is buffer's position within the stream; the return value is the number of bytes the
// plug-in consumed.
typedef int32_t (*NPP_WriteFn)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                               void* buffer);
typedef void (*NPP_PrintFn)(NPP instance, NPPrint* platformPrint);
// event points to a platform-specific record, an XEvent on X11; the result is kNPEventNotHandled,
// kNPEventHandled or kNPEventStartIME.
typedef int16_t (*NPP_HandleEventFn)(NPP instance, void* event);
typedef void (*NPP_URLNotifyFn)(NPP instance, const char* url, NPReason reason, void* notifyData);
typedef NPError (*NPP_GetValueFn)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueFn)(NPP instance, NPNVariable variable, void* value);
typedef NPBool (*NPP_GotFocusFn)(NPP instance, NPFocusDirection direction);
typedef void (*NPP_LostFocusFn)(NPP instance);
typedef void (*NPP_URLRedirectNotifyFn)(NPP instance, const char* url, int32_t status,
                                        void* notifyData);
// Takes no instance because it acts for the whole plug-in; flags are NP_CLEAR_ALL or
// NP_CLEAR_CACHE.
typedef NPError (*NPP_ClearSiteDataFn)(const char* site, uint64_t flags, uint64_t maxAge);
typedef char** (*NPP_GetSitesWithDataFn)(void);
typedef void (*NPP_DidCompositeFn)(NPP instance);

// Entries the browser provides.
typedef NPError (*NPN_GetURLFn)(NPP instance, const char* url, const char* target);
// file selects whether buf holds the data itself or the name of a file to post.
typedef NPError (*NPN_PostURLFn)(NPP instance, const char* url, const char* target, uint32_t len,
                                 const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadFn)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamFn)(NPP instance, NPMIMEType type, const char* target,
                                   NPStream** stream);
// Returns the number of bytes written, or a negative value on error.
typedef int32_t (*NPN_WriteFn)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamFn)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusFn)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentFn)(NPP instance);
// size is 32-bit, so one allocation is limited to 2^32 - 1 bytes.
typedef void* (*NPN_MemAllocFn)(uint32_t size);
typedef void (*NPN_MemFreeFn)(void* ptr);
typedef uint32_t (*NPN_MemFlushFn)(uint32_t size);
typedef void (*NPN_ReloadPluginsFn)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvFn)(void);
typedef void* (*NPN_GetJavaPeerFn)(NPP instance);
typedef NPError (*NPN_GetURLNotifyFn)(NPP instance, const char* url, const char* target,
                                      void* notifyData);
typedef NPError (*NPN_PostURLNotifyFn)(NPP instance, const char* url, const char* target,
                                       uint32_t len, const char* buf, NPBool file,
                                       void* notifyData);
typedef NPError (*NPN_GetValueFn)(NPP instance, NPNVariable variable, void* value);
typedef NPError (*NPN_SetValueFn)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectFn)(NPP instance, NPRect* invalidRect);
typedef void (*NPN_InvalidateRegionFn)(NPP instance, NPRegion invalidRegion);
typedef void (*NPN_ForceRedrawFn)(NPP instance);
typedef NPIdentifier (*NPN_GetStringIdentifierFn)(const NPUTF8* name);
// identifiers receives nameCount results, one per name and in the same order.
typedef void (*NPN_GetStringIdentifiersFn)(const NPUTF8** names, int32_t nameCount,
                                           NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierFn)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringFn)(NPIdentifier identifier);
typedef NPUTF8* (*NPN_UTF8FromIdentifierFn)(NPIdentifier identifier);  // free with NPN_MemFree
typedef int32_t (*NPN_IntFromIdentifierFn)(NPIdentifier identifier);
typedef NPObject* (*NPN_CreateObjectFn)(NPP npp, NPClass* aClass);
// Returns obj itself with its reference count raised, so the call can be chained.
typedef NPObject* (*NPN_RetainObjectFn)(NPObject* obj);
typedef void (*NPN_ReleaseObjectFn)(NPObject* obj);
typedef bool (*NPN_InvokeFn)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                             uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultFn)(NPP npp, NPObject* obj, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateFn)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyFn)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                  NPVariant* result);
typedef bool (*NPN_SetPropertyFn)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                  const NPVariant* value);
typedef bool (*NPN_RemovePropertyFn)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyFn)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodFn)(NPP npp, NPObject* obj, NPIdentifier propertyName);
// Frees what the variant holds, such as a string or an object reference, but not the variant
// record itself.
typedef void (*NPN_ReleaseVariantValueFn)(NPVariant* variant);
typedef void (*NPN_SetExceptionFn)(NPObject* obj, const NPUTF8* message);
typedef void (*NPN_PushPopupsEnabledStateFn)(NPP npp, NPBool enabled);
typedef void (*NPN_PopPopupsEnabledStateFn)(NPP npp);
// identifiers is allocated by the browser and freed by the caller with NPN_MemFree; count receives
// its length.
typedef bool (*NPN_EnumerateFn)(NPP npp, NPObject* obj, NPIdentifier** identifiers,
                                uint32_t* count);
// The callback type shared by NPN_PluginThreadAsyncCall and OneShotManager's queued calls;
// userData is passed through unchanged to the callback.
typedef void (*NPN_AsyncCallbackFn)(void* userData);
// The one entry that may be called from any thread.
typedef void (*NPN_PluginThreadAsyncCallFn)(NPP instance, NPN_AsyncCallbackFn func, void* userData);
// Like NPN_InvokeDefault but calls obj as a constructor, with result receiving the new object.
typedef bool (*NPN_ConstructFn)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                NPVariant* result);
typedef NPError (*NPN_GetValueForURLFn)(NPP npp, NPNURLVariable variable, const char* url,
                                        char** value, uint32_t* len);
typedef NPError (*NPN_SetValueForURLFn)(NPP npp, NPNURLVariable variable, const char* url,
                                        const char* value, uint32_t len);
typedef NPError (*NPN_GetAuthenticationInfoFn)(NPP npp, const char* protocol, const char* host,
                                               int32_t port, const char* scheme, const char* realm,
                                               char** username, uint32_t* ulen, char** password,
                                               uint32_t* plen);
typedef void (*NPN_TimerCallbackFn)(NPP npp, uint32_t timerID);
// Returns an ID that later reaches timerFunc and NPN_UnscheduleTimer; repeat selects periodic
// firing instead of a single firing.
typedef uint32_t (*NPN_ScheduleTimerFn)(NPP instance, uint32_t interval, NPBool repeat,
                                        NPN_TimerCallbackFn timerFunc);
typedef void (*NPN_UnscheduleTimerFn)(NPP instance, uint32_t timerID);
typedef NPError (*NPN_PopUpContextMenuFn)(NPP instance, NPMenu* menu);
// Converts a point between two coordinate spaces and returns false when it cannot.
typedef NPBool (*NPN_ConvertPointFn)(NPP instance, double sourceX, double sourceY,
                                     NPCoordinateSpace sourceSpace, double* destX, double* destY,
                                     NPCoordinateSpace destSpace);
// Passes an event back to the browser together with whether the plug-in handled it.
typedef NPBool (*NPN_HandleEventFn)(NPP instance, void* event, NPBool handled);
typedef NPBool (*NPN_UnfocusInstanceFn)(NPP instance, NPFocusDirection direction);
typedef void (*NPN_URLRedirectResponseFn)(NPP instance, void* notifyData, NPBool allow);
typedef NPError (*NPN_InitAsyncSurfaceFn)(NPP instance, NPSize* size, NPImageFormat format,
                                          void* initData, NPAsyncSurface* surface);
typedef NPError (*NPN_FinalizeAsyncSurfaceFn)(NPP instance, NPAsyncSurface* surface);
typedef void (*NPN_SetCurrentAsyncSurfaceFn)(NPP instance, NPAsyncSurface* surface,
                                             NPRect* changed);

}  // extern "C"

// Filled by the plug-in; the browser sets size and version before the call,
// and the plug-in must not overwrite them.
struct NPPluginFuncs {
  // The byte count of the table as its writer filled it; NP_TABLE_COVERS compares every entry's
  // end offset against this value.
  uint16_t size;
  // Holds (major << 8) + minor, which NPVersionMajor and NPVersionMinor split apart again.
  uint16_t version;
  // Cannot be called new, because C++ reserves that word.
  NPP_NewFn newp;
  NPP_DestroyFn destroy;
  NPP_SetWindowFn setwindow;
  NPP_NewStreamFn newstream;
  NPP_DestroyStreamFn destroystream;
  NPP_StreamAsFileFn asfile;
  NPP_WriteReadyFn writeready;
  NPP_WriteFn write;
  NPP_PrintFn print;
  NPP_HandleEventFn event;
  NPP_URLNotifyFn urlnotify;
  void* javaClass;  // obsolete; stays NULL
  NPP_GetValueFn getvalue;
  NPP_SetValueFn setvalue;
  NPP_GotFocusFn gotfocus;
  NPP_LostFocusFn lostfocus;
  NPP_URLRedirectNotifyFn urlredirectnotify;
  NPP_ClearSiteDataFn clearsitedata;
  NPP_GetSitesWithDataFn getsiteswithdata;
  // New entries can only be appended after this one, because the offsets of all earlier members
  // are part of the interface.
  NPP_DidCompositeFn didComposite;
};

// Supplied by the browser and only read by the plug-in; a member beyond size must not be read at
// all, even when the struct declares it.
struct NPNetscapeFuncs {
  // A table ending after pluginthreadasynccall covers that entry but not construct. On a 64-bit
  // build, size and version take 4 bytes and padding puts geturl at offset 8, so a table must
  // announce at least 16 bytes to cover geturl.
  uint16_t size;
  uint16_t version;
  NPN_GetURLFn geturl;
  NPN_PostURLFn posturl;
  NPN_RequestReadFn requestread;
  NPN_NewStreamFn newstream;
  NPN_WriteFn write;
  NPN_DestroyStreamFn destroystream;
  NPN_StatusFn status;
  NPN_UserAgentFn uagent;
  NPN_MemAllocFn memalloc;
  NPN_MemFreeFn memfree;
  NPN_MemFlushFn memflush;
  NPN_ReloadPluginsFn reloadplugins;
  NPN_GetJavaEnvFn getJavaEnv;
  NPN_GetJavaPeerFn getJavaPeer;
  NPN_GetURLNotifyFn geturlnotify;
  NPN_PostURLNotifyFn posturlnotify;
  NPN_GetValueFn getvalue;
  NPN_SetValueFn setvalue;
  NPN_InvalidateRectFn invalidaterect;
  NPN_InvalidateRegionFn invalidateregion;
  NPN_ForceRedrawFn forceredraw;
  NPN_GetStringIdentifierFn getstringidentifier;
  NPN_GetStringIdentifiersFn getstringidentifiers;
  NPN_GetIntIdentifierFn getintidentifier;
  NPN_IdentifierIsStringFn identifierisstring;
  NPN_UTF8FromIdentifierFn utf8fromidentifier;
  NPN_IntFromIdentifierFn intfromidentifier;
  NPN_CreateObjectFn createobject;
  NPN_RetainObjectFn retainobject;
  NPN_ReleaseObjectFn releaseobject;
  NPN_InvokeFn invoke;
  NPN_InvokeDefaultFn invokeDefault;
  NPN_EvaluateFn evaluate;
  NPN_GetPropertyFn getproperty;
  NPN_SetPropertyFn setproperty;
  NPN_RemovePropertyFn removeproperty;
  NPN_HasPropertyFn hasproperty;
  NPN_HasMethodFn hasmethod;
  NPN_ReleaseVariantValueFn releasevariantvalue;
  NPN_SetExceptionFn setexception;
  NPN_PushPopupsEnabledStateFn pushpopupsenabledstate;
  NPN_PopPopupsEnabledStateFn poppopupsenabledstate;
  NPN_EnumerateFn enumerate;
  // installOneShotHandOver reads this entry only after NP_TABLE_COVERS; BrowserAsyncCallHandOver
  // then calls it with OneShotManager::shootEntry.
  NPN_PluginThreadAsyncCallFn pluginthreadasynccall;
  NPN_ConstructFn construct;
  NPN_GetValueForURLFn getvalueforurl;
  NPN_SetValueForURLFn setvalueforurl;
  NPN_GetAuthenticationInfoFn getauthenticationinfo;
  NPN_ScheduleTimerFn scheduletimer;
  NPN_UnscheduleTimerFn unscheduletimer;
  NPN_PopUpContextMenuFn popupcontextmenu;
  NPN_ConvertPointFn convertpoint;
  NPN_HandleEventFn handleevent;
  NPN_UnfocusInstanceFn unfocusinstance;
  NPN_URLRedirectResponseFn urlredirectresponse;
  NPN_InitAsyncSurfaceFn initasyncsurface;
  NPN_FinalizeAsyncSurfaceFn finalizeasyncsurface;
  // The last entry; anything added to the table has to follow it so that existing offsets stay
  // fixed.
  NPN_SetCurrentAsyncSurfaceFn setcurrentasyncsurface;
};

// True when a table of the size its writer announced (table->size) reaches
// the whole of member. Check the pointer for NULL as well before calling it.
#define NP_TABLE_COVERS(table, member)                                   \
  (static_cast<size_t>(reinterpret_cast<const char*>(&(table)->member) - \
                       reinterpret_cast<const char*>(table)) +           \
       sizeof((table)->member) <=                                        \
   static_cast<size_t>((table)->size))

#endif  // NPAPICORE_NPAPI_FUNCTION_TABLES_H_
