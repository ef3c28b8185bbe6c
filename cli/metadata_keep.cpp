#include "cli/metadata_keep.h"

#include <cstdint>
#include <cstring>

namespace lunsen::cli {

namespace {

void PutString(std::string& out, const std::string& s) {
    const uint32_t size = static_cast<uint32_t>(s.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(s);
}

// Reads a length and that many bytes at `at`; false when they run past end.
bool TakeString(const unsigned char* data, size_t size, size_t& at, std::string& s) {
    uint32_t length = 0;
    if (size - at < sizeof length) return false;
    std::memcpy(&length, data + at, sizeof length);
    at += sizeof length;
    if (size - at < length) return false;
    s.assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return true;
}

}  // namespace

std::string PackBinaryAttributes(const OIIO::ImageSpec& spec) {
    // Each: name, type name, value count, value bytes. Strings are left to
    // the XML (their bytes here would be pointers).
    std::string out;
    for (const OIIO::ParamValue& p : spec.extra_attribs) {
        if (p.type().basetype == OIIO::TypeDesc::STRING || p.type().basetype == OIIO::TypeDesc::PTR) continue;
        PutString(out, p.name().string());
        PutString(out, p.type().c_str());
        const int32_t values = p.nvalues();
        out.append(reinterpret_cast<const char*>(&values), sizeof values);
        PutString(out, std::string(static_cast<const char*>(p.data()), p.type().size() * p.nvalues()));
    }
    return out;
}

bool UnpackBinaryAttributes(const unsigned char* data, size_t size, OIIO::ImageSpec& spec) {
    struct Entry {
        std::string name, type, bytes;
        int32_t values = 0;
    };
    std::vector<Entry> entries;
    for (size_t at = 0; at < size;) {
        Entry e;
        if (!TakeString(data, size, at, e.name) || !TakeString(data, size, at, e.type) || size - at < sizeof e.values)
            return false;
        std::memcpy(&e.values, data + at, sizeof e.values);
        at += sizeof e.values;
        if (!TakeString(data, size, at, e.bytes)) return false;
        const OIIO::TypeDesc type(e.type);
        if (type == OIIO::TypeDesc::UNKNOWN || e.values < 0 ||
            type.size() * static_cast<size_t>(e.values) != e.bytes.size())
            return false;
        entries.push_back(std::move(e));
    }
    for (const Entry& e : entries) {
        spec.erase_attribute(e.name);
        spec.extra_attribs.emplace_back(e.name, OIIO::TypeDesc(e.type), e.values, e.bytes.data());
    }
    return true;
}

std::vector<std::string> ColourChannelNames(const OIIO::ImageSpec& like, int likeColour, int channels) {
    std::vector<std::string> names =
        channels == 4 ? std::vector<std::string>{"R", "G", "B", "A"} : std::vector<std::string>{"R", "G", "B"};
    if (likeColour < 3 || likeColour > channels || static_cast<int>(like.channelnames.size()) < likeColour)
        return names;
    for (int c = 0; c < likeColour; ++c) names[c] = like.channelnames[c];
    if (likeColour == 3 && channels == 4) {
        // The alpha that the key adds joins the colour's layer when all
        // three name the same one (diffuse.R, diffuse.G, diffuse.B).
        const std::string& first = names[0];
        const size_t dot = first.rfind('.');
        const std::string layer = dot == std::string::npos ? std::string() : first.substr(0, dot + 1);
        bool shared = !layer.empty();
        for (int c = 1; c < 3 && shared; ++c)
            shared = names[c].rfind(layer, 0) == 0 && names[c].find('.', layer.size()) == std::string::npos;
        names[3] = shared ? layer + "A" : "A";
    }
    return names;
}

void KeepTiles(const OIIO::ImageSpec& like, bool writerTiles, OIIO::ImageSpec& spec) {
    if (!writerTiles || like.tile_width <= 0 || like.tile_height <= 0) return;
    spec.tile_width = like.tile_width;
    spec.tile_height = like.tile_height;
    spec.tile_depth = 1;
    // One level: the output holds the rendered picture only, and an EXR
    // writer told of a texture (textureformat) would expect MIP levels too.
    if (spec.find_attribute("textureformat")) spec.attribute("openexr:levelmode", 0);
}

}  // namespace lunsen::cli
