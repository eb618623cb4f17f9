#pragma once
/// Registers the platform-service behaviours (AdsScript, AnalyticsScript, VarnokGlobals). A
/// second call on the same registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterServicesClasses(qv::ClassRegistry& r);
