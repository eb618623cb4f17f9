/*
 * Turns a JSON descriptor into an immutable audio clip. The loader leaves the choice between an
 * inline object and a resource file to LoadInlineOrFile and gives it a callback that parses either
 * with ReadAudioClip, which validates fields as they are read and the required ones after the
 * loop.
 */
#include "engine/audio/AudioClip.h"

#include "engine/AssetFile.h"
#include "engine/Resources.h"

namespace qv {

std::shared_ptr<const AudioClip> ReadAudioClip(const JsonValue& v, LoadContext& ctx) {
    if (!v.IsObject()) detail::FailType(ctx, "an audio clip object", v);
    auto clip = std::make_shared<AudioClip>();
    bool hasLength = false;
    for (const JsonMember& m : v.Members()) {
        PathScope scope(ctx, ".", m.key);
        if (m.key == "length") {
            clip->length = detail::ReadFloat(m.value, ctx);
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // lengths.
            if (!(clip->length > 0)) ctx.Fail("an audio clip's length must be greater than 0");
            hasLength = true;
        } else if (m.key == "file") {
            FieldTraits<std::string>::Read(m.value, clip->file, ctx);
            // The mixer opens this file: the same rule as every resource path, checked here so
            // that `/etc/shadow` or `../x` never reaches it.
            try {
                Resources::CheckPath(clip->file);
            } catch (const Error&) {
                ctx.Fail("an audio clip's file is a resource path (relative, without '..'), got \"" +
                         clip->file + "\"");
            }
        } else if (m.key == "name") {
            FieldTraits<std::string>::Read(m.value, clip->name, ctx);
        } else {
            ctx.Fail("unknown field \"" + std::string(m.key) + "\" (an audio clip has length, file, name)");
        }
    }
    // Required fields are checked after the loop, since an absent key never enters it.
    if (!hasLength) ctx.Fail("an audio clip needs a \"length\" in seconds");
    if (clip->file.empty()) ctx.Fail("an audio clip needs a \"file\"");
    return clip;
}

std::shared_ptr<const void> LoadAudioClipAsset(const JsonValue& value, LoadContext& ctx) {
    return LoadInlineOrFile("AudioClip", value, ctx, [](const JsonValue& v, LoadContext& c) {
        // The cast shares ownership, so the clip is still destroyed as an AudioClip.
        return std::static_pointer_cast<const void>(ReadAudioClip(v, c));
    });
}

}  // namespace qv
