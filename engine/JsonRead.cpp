#include "engine/JsonRead.h"

#include "engine/Error.h"
#include "engine/JsonParse.h"
#include "engine/OutsideText.h"
#include "engine/Utf8.h"

namespace qv {
namespace {

// Offset of the first bracket that opens a level beyond `limit`, or npos. Brackets inside
// strings do not count; a broken text is left to the parser to report.
std::size_t TooDeepAt(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The DOM builder, but a parse error is kept with its offset instead of thrown: the library's
// own exception for a number overflow carries no position at all.
class PlacedErrors : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  public:
    explicit PlacedErrors(nlohmann::json& into) : json_sax_dom_parser(into, false) {}
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // A syntax error's position is just past the character at fault. A number out of range is
        // known only once the whole number is read: point at where it starts.
        const std::size_t back = e.id == 406 ? token.size() : 1;
        offset = position >= back ? position - back : 0;
        cause = e.what();
        return false;
    }
    std::size_t offset = 0;
    std::string cause;
};

[[noreturn]] void Fail(std::string_view text, const std::string& name, std::size_t offset,
                       const std::string& cause) {
    std::size_t line = 1, column = 1;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    throw Error(name + ": invalid JSON at line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": " + cause);
}

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> the part
// after the library's own place, which counts differently from ours.
std::string Cause(const std::string& what) {
    std::string why = what;
    if (why.rfind("[json.exception.", 0) == 0) {
        if (const auto close = why.find("] "); close != std::string::npos) why.erase(0, close + 2);
    }
    if (why.rfind("parse error", 0) == 0) {
        if (const auto colon = why.find(": "); colon != std::string::npos) why.erase(0, colon + 2);
    }
    return PrintableExcerpt(why, 200);
}

void ExcerptText(std::string_view s, std::string& out, std::size_t maxBytes, bool& cut) {
    const std::size_t room = maxBytes - out.size();
    std::size_t take = std::min(s.size(), room);
    while (take > 0 && take < s.size() && utf8::IsContinuation(static_cast<unsigned char>(s[take]))) --take;
    // dump() escapes quotes and control characters; Printable then catches what it leaves.
    out += Printable(nlohmann::json(std::string(s.substr(0, take)))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (take < s.size()) {
        out.pop_back();  // the closing quote: the text goes on
        cut = true;
    }
}

void Excerpt(const JsonValue& v, std::string& out, std::size_t maxBytes, bool& cut) {
    if (out.size() >= maxBytes) {
        cut = true;
        return;
    }
    switch (v.GetKind()) {
        case JsonValue::Kind::Object: {
            out += '{';
            bool first = true;
            for (const JsonMember& m : v.Members()) {
                if (out.size() >= maxBytes) {
                    cut = true;
                    return;
                }
                if (!first) out += ',';
                first = false;
                if (out.size() >= maxBytes) {
                    cut = true;
                    return;
                }
                ExcerptText(m.key, out, maxBytes, cut);
                out += ':';
                Excerpt(m.value, out, maxBytes, cut);
                if (cut) return;
            }
            out += '}';
            return;
        }
        case JsonValue::Kind::Array: {
            out += '[';
            for (std::size_t i = 0; i < v.Size(); ++i) {
                if (out.size() >= maxBytes) {
                    cut = true;
                    return;
                }
                if (i) out += ',';
                Excerpt(v[i], out, maxBytes, cut);
                if (cut) return;
            }
            out += ']';
            return;
        }
        case JsonValue::Kind::Text:
            ExcerptText(v.Text(), out, maxBytes, cut);
            return;
        default:
            out += ToLibraryJson(v).dump();  // numbers, booleans, null: short and plain
    }
}

}  // namespace

nlohmann::json ParseJson(std::string_view text, const std::string& name) {
    nlohmann::json root;
    if (const std::size_t at = TooDeepAt(text, kMaxJsonNesting); at != std::string_view::npos) {
        Fail(text, name, at,
             "arrays and objects nest deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    }
    root = nlohmann::json();
    PlacedErrors sax(root);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) {
        Fail(text, name, sax.offset, Cause(sax.cause));
    }
    return root;
}

std::shared_ptr<const JsonDocument> ParseJsonDocument(std::string text, const std::string& name) {
    auto doc = std::make_shared<JsonDocument>();
    if (ParseWellFormedJson(std::move(text), *doc)) return doc;
    // Refused: the library's parser decides, and names the place of an error.
    return JsonDocument::FromLibrary(ParseJson(doc->Text(), name));
}

std::string JsonExcerpt(const JsonValue& v, std::size_t maxBytes) {
    std::string out;
    bool cut = false;
    Excerpt(v, out, maxBytes, cut);
    if (!cut && out.size() <= maxBytes) return out;
    std::size_t keep = std::min(out.size(), maxBytes);
    while (keep > 0 && keep < out.size() && utf8::IsContinuation(static_cast<unsigned char>(out[keep])))
        --keep;
    out.resize(keep);
    return out + "...";
}

}  // namespace qv
