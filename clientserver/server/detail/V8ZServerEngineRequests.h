// The serving side of the engine's own request kinds: a logged-in client's
// remote base is opened from, and changed on, the served engine base.
#pragma once

namespace ovak {

void server_RegisterEngineRequestHandlers();

}   // namespace ovak
