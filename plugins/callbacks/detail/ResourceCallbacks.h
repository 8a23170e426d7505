// The resource services of the callback entries
// (plugins/callbacks/V8ZPluginResourceCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them. A container is named by its
// reference number in tableNum; -4 no such container, -5 no such resource.
// Thread rule: any task; the manager and its containers take their locks.
#pragma once

struct parm;
struct parmex;

namespace ovak::plugins_detail {

// On the extended block.
void res_ServeCreateResource(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeDeleteResource(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeResourceInfo(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeSetResourceName(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeResourceIdListEx(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeResourceTimeStampEx(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeOpenDatabase(int inSelector, parmex& ioBlock, bool inExtended);
void res_ServeCreateEmptyDatabase(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block.
void res_ServeGetResource(int inSelector, parm& ioBlock);
void res_ServeCountResources(int inSelector, parm& ioBlock);
void res_ServeResourceIdList(int inSelector, parm& ioBlock);
void res_ServeResourceNameList(int inSelector, parm& ioBlock);
void res_ServeResourceTimeStamp(int inSelector, parm& ioBlock);
void res_ServeLoadResource(int inSelector, parm& ioBlock);
void res_ServeHandleToFile(int inSelector, parm& ioBlock);
void res_ServeResourceFileTypes(int inSelector, parm& ioBlock);
void res_ServeResourceFileReady(int inSelector, parm& ioBlock);
void res_ServeCloseResourceFile(int inSelector, parm& ioBlock);
void res_ServeResourceFileNumbers(int inSelector, parm& ioBlock);
void res_ServeUniqueResourceId(int inSelector, parm& ioBlock);
void res_ServeTouchResourceFile(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail
