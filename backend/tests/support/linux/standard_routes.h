#pragma once

#include "support/linux/loopback_service.h"

namespace nivolet::testing {

// The fixed routes of the loopback service that tests in either executable reach:
// "/echo" answers the request as JSON; "/status?code=N" answers that status; "/drip" and "/hang" never
// end; "/redirect?to=URL" redirects; "/final" answers "arrived"; "/sized?bytes=N" answers N bytes "b";
// "/installer?seed=S&bytes=N&together=K&group=G" answers the N bytes of `seeded_bytes` for S in paced
// pieces, once K requests of group G have arrived, so that that many downloads run at once.
void add_standard_routes(LoopbackService& service);

}  // namespace nivolet::testing
