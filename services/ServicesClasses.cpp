/*
 * Puts the service behaviours into a class registry under their text names, with BeginModule as
 * the guard against registering them twice.
 */
#include "services/ServicesClasses.h"

#include "engine/ClassRegistry.h"
#include "services/AdsScript.h"
#include "services/AnalyticsScript.h"
#include "services/VarnokGlobals.h"

void RegisterServicesClasses(qv::ClassRegistry& r) {
    if (!r.BeginModule("services")) return;
    r.Register<AdsScript>("AdsScript");
    r.Register<AnalyticsScript>("AnalyticsScript");
    r.Register<VarnokGlobals>("VarnokGlobals");
}
