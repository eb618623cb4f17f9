#pragma once
/// ProfileLabels: the texts of the opening scene that show the player's profile, kept up to date
/// every frame (a name typed, a new best score, a language change): the name button says the kept
/// name, or "enter_name" while the name is the default; the score screen's line shows the best
/// score, grouped in threes, with the name; the name confirmation asks about the typed name.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

class ProfileLabels : public qv::Behaviour {
  public:
    qv::Ref<qv::Text> nameLabel;       ///< the name button's label
    qv::Ref<qv::Text> bestScoreLabel;  ///< the score screen's best-score line
    qv::Ref<qv::Text> confirmLabel;    ///< the name confirmation's question

    /// True while the record's name is the default one, "Player".
    static bool NameIsDefault();

    void Update() override;

    static void Describe(qv::ClassInfo<ProfileLabels>& c);
};
