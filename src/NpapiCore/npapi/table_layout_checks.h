/*
 * Checks both function tables three ways: the slot of each pointer entry, a few byte offsets, and
 * total size and alignment. The slot checks compile on every target. The offset, size and
 * alignment checks run only on the four targets layout_expect.h knows. Because slot n lies at (n -
 * 1) pointer widths, the byte offsets restate some slot numbers as raw bytes and tie the slot
 * count to the expected table size.
 */
#ifndef NPAPICORE_NPAPI_TABLE_LAYOUT_CHECKS_H_
#define NPAPICORE_NPAPI_TABLE_LAYOUT_CHECKS_H_

// Layout of both function tables: every entry's slot number, so that two
// swapped entries of the same type cannot go unnoticed, plus the byte offsets
// of landmark entries and the total sizes a browser writes into size.

#include "NpapiCore/npapi/function_tables.h"
#include "NpapiCore/npapi/layout_expect.h"

// 21 slots: 21 × 4 = 84 bytes and 21 × 8 = 168.
ZVK_NP_SIZE(NPPluginFuncs, 84, 168, 84, 168);
// The macOS i386 column reads 4, not 2, so this table keeps natural alignment there.
ZVK_NP_ALIGN(NPPluginFuncs, 4, 8, 4, 8);
// version sits at byte 2 on every target, behind a 16-bit head field. On 64-bit targets the head
// is padded so that newp starts at 8.
ZVK_NP_OFFSET(NPPluginFuncs, version, 2, 2, 2, 2);
ZVK_NP_OFFSET(NPPluginFuncs, newp, 4, 8, 4, 8);
// setvalue is slot 15: 14 × 4 = 56 and 14 × 8 = 112.
ZVK_NP_OFFSET(NPPluginFuncs, setvalue, 56, 112, 56, 112);
// didComposite is the last slot, 21. Its offset of 80 or 160 plus one pointer gives the size
// above.
ZVK_NP_OFFSET(NPPluginFuncs, didComposite, 80, 160, 80, 160);
// Slots follow declaration order. Inserting or removing an entry renumbers every later one and
// fails here, even where the byte offsets are not checked.
ZVK_NP_SLOT(NPPluginFuncs, newp, 2);
ZVK_NP_SLOT(NPPluginFuncs, destroy, 3);
ZVK_NP_SLOT(NPPluginFuncs, setwindow, 4);
ZVK_NP_SLOT(NPPluginFuncs, newstream, 5);
ZVK_NP_SLOT(NPPluginFuncs, destroystream, 6);
ZVK_NP_SLOT(NPPluginFuncs, asfile, 7);
ZVK_NP_SLOT(NPPluginFuncs, writeready, 8);
ZVK_NP_SLOT(NPPluginFuncs, write, 9);
ZVK_NP_SLOT(NPPluginFuncs, print, 10);
ZVK_NP_SLOT(NPPluginFuncs, event, 11);
ZVK_NP_SLOT(NPPluginFuncs, urlnotify, 12);
ZVK_NP_SLOT(NPPluginFuncs, javaClass, 13);
ZVK_NP_SLOT(NPPluginFuncs, getvalue, 14);
ZVK_NP_SLOT(NPPluginFuncs, setvalue, 15);
ZVK_NP_SLOT(NPPluginFuncs, gotfocus, 16);
ZVK_NP_SLOT(NPPluginFuncs, lostfocus, 17);
ZVK_NP_SLOT(NPPluginFuncs, urlredirectnotify, 18);
ZVK_NP_SLOT(NPPluginFuncs, clearsitedata, 19);
ZVK_NP_SLOT(NPPluginFuncs, getsiteswithdata, 20);
ZVK_NP_SLOT(NPPluginFuncs, didComposite, 21);

// 59 slots: 59 × 4 = 236 bytes and 59 × 8 = 472.
ZVK_NP_SIZE(NPNetscapeFuncs, 236, 472, 236, 472);
ZVK_NP_ALIGN(NPNetscapeFuncs, 4, 8, 4, 8);
ZVK_NP_OFFSET(NPNetscapeFuncs, version, 2, 2, 2, 2);
ZVK_NP_OFFSET(NPNetscapeFuncs, geturl, 4, 8, 4, 8);
// geturlnotify is slot 16: 15 × 4 = 60 and 15 × 8 = 120.
ZVK_NP_OFFSET(NPNetscapeFuncs, geturlnotify, 60, 120, 60, 120);
// pluginthreadasynccall is slot 45: 44 × 4 = 176 and 44 × 8 = 352.
ZVK_NP_OFFSET(NPNetscapeFuncs, pluginthreadasynccall, 176, 352, 176, 352);
// The last entry, slot 59, starts at 232 and ends at 236, the table size.
ZVK_NP_OFFSET(NPNetscapeFuncs, setcurrentasyncsurface, 232, 464, 232, 464);
ZVK_NP_SLOT(NPNetscapeFuncs, geturl, 2);
ZVK_NP_SLOT(NPNetscapeFuncs, posturl, 3);
ZVK_NP_SLOT(NPNetscapeFuncs, requestread, 4);
ZVK_NP_SLOT(NPNetscapeFuncs, newstream, 5);
ZVK_NP_SLOT(NPNetscapeFuncs, write, 6);
ZVK_NP_SLOT(NPNetscapeFuncs, destroystream, 7);
ZVK_NP_SLOT(NPNetscapeFuncs, status, 8);
ZVK_NP_SLOT(NPNetscapeFuncs, uagent, 9);
ZVK_NP_SLOT(NPNetscapeFuncs, memalloc, 10);
ZVK_NP_SLOT(NPNetscapeFuncs, memfree, 11);
ZVK_NP_SLOT(NPNetscapeFuncs, memflush, 12);
ZVK_NP_SLOT(NPNetscapeFuncs, reloadplugins, 13);
ZVK_NP_SLOT(NPNetscapeFuncs, getJavaEnv, 14);
ZVK_NP_SLOT(NPNetscapeFuncs, getJavaPeer, 15);
ZVK_NP_SLOT(NPNetscapeFuncs, geturlnotify, 16);
ZVK_NP_SLOT(NPNetscapeFuncs, posturlnotify, 17);
ZVK_NP_SLOT(NPNetscapeFuncs, getvalue, 18);
ZVK_NP_SLOT(NPNetscapeFuncs, setvalue, 19);
ZVK_NP_SLOT(NPNetscapeFuncs, invalidaterect, 20);
ZVK_NP_SLOT(NPNetscapeFuncs, invalidateregion, 21);
ZVK_NP_SLOT(NPNetscapeFuncs, forceredraw, 22);
ZVK_NP_SLOT(NPNetscapeFuncs, getstringidentifier, 23);
ZVK_NP_SLOT(NPNetscapeFuncs, getstringidentifiers, 24);
ZVK_NP_SLOT(NPNetscapeFuncs, getintidentifier, 25);
ZVK_NP_SLOT(NPNetscapeFuncs, identifierisstring, 26);
ZVK_NP_SLOT(NPNetscapeFuncs, utf8fromidentifier, 27);
ZVK_NP_SLOT(NPNetscapeFuncs, intfromidentifier, 28);
ZVK_NP_SLOT(NPNetscapeFuncs, createobject, 29);
ZVK_NP_SLOT(NPNetscapeFuncs, retainobject, 30);
ZVK_NP_SLOT(NPNetscapeFuncs, releaseobject, 31);
ZVK_NP_SLOT(NPNetscapeFuncs, invoke, 32);
ZVK_NP_SLOT(NPNetscapeFuncs, invokeDefault, 33);
ZVK_NP_SLOT(NPNetscapeFuncs, evaluate, 34);
ZVK_NP_SLOT(NPNetscapeFuncs, getproperty, 35);
ZVK_NP_SLOT(NPNetscapeFuncs, setproperty, 36);
ZVK_NP_SLOT(NPNetscapeFuncs, removeproperty, 37);
ZVK_NP_SLOT(NPNetscapeFuncs, hasproperty, 38);
ZVK_NP_SLOT(NPNetscapeFuncs, hasmethod, 39);
ZVK_NP_SLOT(NPNetscapeFuncs, releasevariantvalue, 40);
ZVK_NP_SLOT(NPNetscapeFuncs, setexception, 41);
ZVK_NP_SLOT(NPNetscapeFuncs, pushpopupsenabledstate, 42);
ZVK_NP_SLOT(NPNetscapeFuncs, poppopupsenabledstate, 43);
ZVK_NP_SLOT(NPNetscapeFuncs, enumerate, 44);
ZVK_NP_SLOT(NPNetscapeFuncs, pluginthreadasynccall, 45);
ZVK_NP_SLOT(NPNetscapeFuncs, construct, 46);
ZVK_NP_SLOT(NPNetscapeFuncs, getvalueforurl, 47);
ZVK_NP_SLOT(NPNetscapeFuncs, setvalueforurl, 48);
ZVK_NP_SLOT(NPNetscapeFuncs, getauthenticationinfo, 49);
ZVK_NP_SLOT(NPNetscapeFuncs, scheduletimer, 50);
ZVK_NP_SLOT(NPNetscapeFuncs, unscheduletimer, 51);
ZVK_NP_SLOT(NPNetscapeFuncs, popupcontextmenu, 52);
ZVK_NP_SLOT(NPNetscapeFuncs, convertpoint, 53);
ZVK_NP_SLOT(NPNetscapeFuncs, handleevent, 54);
ZVK_NP_SLOT(NPNetscapeFuncs, unfocusinstance, 55);
ZVK_NP_SLOT(NPNetscapeFuncs, urlredirectresponse, 56);
ZVK_NP_SLOT(NPNetscapeFuncs, initasyncsurface, 57);
ZVK_NP_SLOT(NPNetscapeFuncs, finalizeasyncsurface, 58);
// An entry appended after this one passes every slot check but fails the size check for this
// table.
ZVK_NP_SLOT(NPNetscapeFuncs, setcurrentasyncsurface, 59);

#endif  // NPAPICORE_NPAPI_TABLE_LAYOUT_CHECKS_H_
