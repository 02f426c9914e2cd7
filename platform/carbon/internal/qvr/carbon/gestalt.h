// Gestalt's table as the system starts with it, for tests and the host runtime between runs.
#pragma once

namespace qvr::carbon {

// Forgets every selector a client added, replaced or deleted.
void reset_gestalt();

}  // namespace qvr::carbon
