#pragma once
/// Registers the self-filling localised labels (Lang, LangGuiText, LangTextMesh). A second call on the same
/// registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterLocalisationClasses(qv::ClassRegistry& r);
