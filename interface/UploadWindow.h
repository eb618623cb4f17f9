#pragma once
/// UploadWindow: marks the main menu's upload window. The menu works on the window's first child
/// as its panel; the panel's children are the message label (0) and the two elements the
/// message type switches (1 and 2).
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/RectTransform.h"

class UploadWindow : public qv::Behaviour {
  public:
    std::vector<qv::Ref<qv::RectTransform>> scalableObjects;  ///< set with the scene; no operation reads it

    static void Describe(qv::ClassInfo<UploadWindow>& c);
};
