// The bridges through which the engine and its SQL side call back into the
// application, made for the host database when its opening ends and taken
// down when it goes away: the engine callbacks (REST logins and calls, the
// REST method list, schema permissions, pictures) handed to the engine, and
// the SQL server bridge with the host side it asks for the all-triggers
// switch, the resources folder and the structure file.
// Thread rule: installed and removed by the process that opens and closes
// the host database; the bridges themselves are called from engine threads.
#pragma once

namespace ovak {

class V8ZDatabase_application;
class VComponentBridgeDB8Z;
class VComponentBridgeSQL;

// Makes both bridges for the database and hands them out (a previous pair
// is taken down first).
void InstallDatabaseBridges(V8ZDatabase_application* inDatabase);
// Takes them down when they were made for that database (null: whichever).
void UninstallDatabaseBridges(const V8ZDatabase_application* inDatabase);

// The installed bridges, null when none.
VComponentBridgeDB8Z* GetEngineCallbacksBridge();
VComponentBridgeSQL* GetSQLServerBridge();

}  // namespace ovak
