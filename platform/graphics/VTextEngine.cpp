// The text engine: the private fontconfig configuration read from the
// project's font file (found beside the executable, else in the source
// tree), one pango cairo font map over it at 72 dpi, and three contexts that
// differ only in how glyph edges are drawn, all with hinting and hinted
// metrics off, a fixed language and direction, so that measures do not
// depend on the machine, the locale or the surface.
#include "platform/graphics/detail/VTextEngine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ovak::textengine {

namespace {

// The family's folder: used alone when the project file cannot be read.
constexpr const char* kFamilyFolder = "/usr/share/fonts/truetype/dejavu";

// The state the whole process shares: CreateEngine fills it once, GetEngine hands it out, and the
// functions below reach it under GetLock. Once filled, error is empty exactly when configured is
// true.
struct Engine {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    // Indexed by the value of Antialias; all three stay null when no font map could be made, so
    // users must check for null.
    PangoContext* contexts[3] = {};
    bool configured = false;
    std::string error;
};

// Gives the first place that holds a regular file, or an empty path, which CreateEngine turns into
// an error text. The error_code overloads keep a missing file or link from throwing.
std::filesystem::path FindConfigFile()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path beside = exe.parent_path() / "fonts" / "fonts.conf";
        if (std::filesystem::is_regular_file(beside, ec))
            return beside;
    }
#ifdef OVAK_FONTS_CONF
    std::filesystem::path source(OVAK_FONTS_CONF);
    if (std::filesystem::is_regular_file(source, ec))
        return source;
#endif
    return {};
}

bool HasFamily(FcConfig* inConfig, const char* inFamily)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(inFamily));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // FcFontList returns just the fonts that match, without substitutes, so an empty set means
    // that the family is absent.
    FcFontSet* fonts = FcFontList(inConfig, pattern, objects);
    bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

PangoContext* CreateContext(PangoFontMap* inMap, Antialias inAntialias)
{
    PangoContext* context = pango_font_map_create_context(inMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    switch (inAntialias) {
        case Antialias::kGray: cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY); break;
        case Antialias::kNone: cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE); break;
        case Antialias::kSubpixel:
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
            cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
            break;
    }
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // At 72 dpi a point is one pixel: a 12 point font has a size of 12 pixels, where 96 dpi would
    // make it 16.
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_language(context, pango_language_from_string("en-us"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    // Fractional positions: a text scales with its font, not by whole pixels.
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

// Returns an engine even after a failure: a missing or unreadable project file falls back to the
// family's folder, so text may still be laid out while configured stays false. The order matters:
// the configuration gets its fonts first, then becomes the current one, and only then does the
// font map take it.
Engine* CreateEngine()
{
    auto* engine = new Engine;
    FcConfig* config = FcConfigCreate();
    std::filesystem::path file = FindConfigFile();
    bool read = false;
    if (file.empty())
        engine->error = "the font configuration fonts/fonts.conf was found neither beside the program nor in the sources";
    else if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) != FcTrue)
        engine->error = "the font configuration " + file.string() + " could not be read";
    else
        read = true;
    // Parsing only notes the font folders; this scans them. It runs after a failed read too,
    // before the fallback folder is added.
    FcConfigBuildFonts(config);
    if (!read)
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kFamilyFolder));
    if (!HasFamily(config, "DejaVu Sans")) {
        if (engine->error.empty())
            engine->error = std::string("the font family DejaVu Sans was not found in ").append(kFamilyFolder);
        read = false;
    }
    engine->configured = read;
    engine->config = config;
    // The private configuration is also the process's current one: pango
    // initializes fontconfig on a thread of its own, and other users of
    // fontconfig (vector pictures, PDF pages) find the same fonts, and the
    // machine's configuration is never read.
    FcConfigSetCurrent(config);

    // Asks for the FreeType kind, because the cast to a fontconfig font map below needs it; the
    // result is null when pango was built without it.
    engine->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (engine->map == nullptr) {
        if (engine->error.empty())
            engine->error = "pango has no fontconfig font map";
        engine->configured = false;
        return engine;
    }
    // Ties the map to this configuration, whichever one is current later.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(engine->map), config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(engine->map), 72);
    for (Antialias a : {Antialias::kGray, Antialias::kNone, Antialias::kSubpixel})
        engine->contexts[int(a)] = CreateContext(engine->map, a);
    return engine;
}

// Made once, kept for the process: fonts and layouts may outlive any owner.
Engine& GetEngine()
{
    static Engine* sEngine = CreateEngine();
    return *sEngine;
}

// Lead byte first, then six bits in each following byte: 0xE9 becomes C3 A9, 0x20AC becomes E2 82
// AC, 0x1F600 becomes F0 9F 98 80. The code is not checked here; ToUtf8 passes no surrogate
// halves.
void AppendUtf8(std::string& ioBytes, uint32_t inCode)
{
    if (inCode < 0x80) {
        ioBytes += char(inCode);
    } else if (inCode < 0x800) {
        ioBytes += char(0xC0 | (inCode >> 6));
        ioBytes += char(0x80 | (inCode & 0x3F));
    } else if (inCode < 0x10000) {
        ioBytes += char(0xE0 | (inCode >> 12));
        ioBytes += char(0x80 | ((inCode >> 6) & 0x3F));
        ioBytes += char(0x80 | (inCode & 0x3F));
    } else {
        ioBytes += char(0xF0 | (inCode >> 18));
        ioBytes += char(0x80 | ((inCode >> 12) & 0x3F));
        ioBytes += char(0x80 | ((inCode >> 6) & 0x3F));
        ioBytes += char(0x80 | (inCode & 0x3F));
    }
}

}  // namespace

// Recursive, because a caller that already holds it, such as a measuring method of VTextLayout,
// calls GetContext, which takes it again.
std::recursive_mutex& GetLock()
{
    static std::recursive_mutex sLock;
    return sLock;
}

// The context stays the engine's property, so callers must not unref it.
_PangoContext* GetContext(Antialias inAntialias)
{
    std::lock_guard lock(GetLock());
    return GetEngine().contexts[int(inAntialias)];
}

// The caller frees the result. An empty name means the standard font; underline and strikeout have
// no place in a description, so AddFaceAttributes adds them.
_PangoFontDescription* NewFontDescription(const VString& inName, VFontFace inFace, double inPixelSize)
{
    PangoFontDescription* desc = pango_font_description_new();
    std::string family = inName.IsEmpty() ? VFontMgr::GetStdFontName().ToStdString() : inName.ToStdString();
    pango_font_description_set_family(desc, family.c_str());
    // An absolute size is in device units and does not depend on the resolution: 12 pixels are
    // stored as 12 * 1024 = 12288.
    pango_font_description_set_absolute_size(desc, inPixelSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, (inFace & kFontFaceBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (inFace & kFontFaceItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

// Both attributes are added even when the face lacks them: a plain segment inside underlined text
// needs an explicit none to override the underline of the whole text. The range is in UTF-8 bytes,
// inEnd excluded, and the list owns an attribute once it is inserted.
void AddFaceAttributes(_PangoAttrList* ioList, VFontFace inFace, uint32_t inStart, uint32_t inEnd)
{
    PangoAttribute* underline =
        pango_attr_underline_new((inFace & kFontFaceUnderline) ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE);
    underline->start_index = inStart;
    underline->end_index = inEnd;
    pango_attr_list_insert(ioList, underline);
    PangoAttribute* strike = pango_attr_strikethrough_new((inFace & kFontFaceStrikeout) ? TRUE : FALSE);
    strike->start_index = inStart;
    strike->end_index = inEnd;
    pango_attr_list_insert(ioList, strike);
}

// Loads a font for the name and asks it what it is, so the answer is the family pango really uses,
// which may be a substitute. The size of 12 has no bearing on the name.
VString GetMatchedFamily(const VString& inName)
{
    std::lock_guard lock(GetLock());
    Engine& engine = GetEngine();
    PangoContext* context = engine.contexts[int(Antialias::kGray)];
    if (context == nullptr)
        return VString();
    PangoFontDescription* desc = NewFontDescription(inName, kFontFaceNormal, 12);
    PangoFont* font = pango_font_map_load_font(engine.map, context, desc);
    pango_font_description_free(desc);
    if (font == nullptr)
        return VString();
    PangoFontDescription* described = pango_font_describe(font);
    const char* family = pango_font_description_get_family(described);
    VString result(family != nullptr ? family : "");
    pango_font_description_free(described);
    g_object_unref(font);
    return result;
}

// Finds the first unit that starts at or after the byte. With byteOfUnit {0, 1, 1, 5, 6}, byte 1
// gives unit 1, the first half of the pair, and byte 5 gives unit 3; a byte inside the pair's
// character, such as 3, also gives unit 3.
int32_t Utf8Text::UnitOfByte(int32_t inByte) const
{
    auto it = std::lower_bound(byteOfUnit.begin(), byteOfUnit.end(), inByte);
    return int32_t(it - byteOfUnit.begin());
}

// byteOfUnit gets one entry per UTF-16 unit plus one for the end. For "a", U+1F600, "b" (four
// units) there are 6 bytes and the map is {0, 1, 1, 5, 6}. The bytes are valid UTF-8, so pango
// replaces none of them and its byte indexes agree with the map.
Utf8Text ToUtf8(const VString& inText)
{
    Utf8Text out;
    const VIndex length = inText.GetLength();
    const UniChar* units = inText.GetCPointer();
    out.bytes.reserve(size_t(length) + 8);
    out.byteOfUnit.reserve(size_t(length) + 1);
    for (VIndex i = 0; i < length; ++i) {
        out.byteOfUnit.push_back(int32_t(out.bytes.size()));
        uint32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // Both halves of the pair start at the character's first byte.
            out.byteOfUnit.push_back(int32_t(out.bytes.size()));
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out.bytes, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if ((unit >= 0xD800 && unit < 0xE000) || unit == 0) {
            AppendUtf8(out.bytes, 0xFFFD);   // a lone half, or a NUL pango cannot lay out
        } else {
            AppendUtf8(out.bytes, unit);
        }
    }
    // The entry past the last unit lets an end position be looked up like any other; an empty text
    // has the map {0}.
    out.byteOfUnit.push_back(int32_t(out.bytes.size()));
    return out;
}

namespace {

// The names fontconfig gives for one property (family or full name) of the
// installed fonts, sorted, each once.
std::vector<VString> ListFontNames(const char* inProperty)
{
    std::lock_guard lock(GetLock());
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(inProperty, nullptr);
    FcFontSet* fonts = FcFontList(GetEngine().config, pattern, objects);
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(fonts->fonts[i], inProperty, 0, &name) == FcResultMatch && name != nullptr)
                names.emplace_back(reinterpret_cast<const char*>(name));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Sorted first, as std::unique removes only equal neighbours.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<VString> result;
    for (const std::string& name : names)
        result.emplace_back(name);
    return result;
}

}   // namespace

namespace {

// How many fonts of the family fontconfig lists, of at least that weight
// or slant when one is given (-1: any).
int CountFamilyFonts(const VString& inFamily, int inLeastWeight, int inLeastSlant)
{
    const std::string family = inFamily.ToStdString();
    if (family.empty())
        return 0;
    std::lock_guard lock(GetLock());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(GetEngine().config, pattern, objects);
    int count = 0;
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->nfont; ++i) {
            int weight = 0, slant = 0;
            // With a minimum given, a font that states no whole number for the property is not
            // counted; with -1 the property is not looked at.
            if (inLeastWeight >= 0 && (FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight) != FcResultMatch ||
                                       weight < inLeastWeight))
                continue;
            if (inLeastSlant >= 0 &&
                (FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant) != FcResultMatch || slant < inLeastSlant))
                continue;
            ++count;
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return count;
}

}   // namespace

bool IsKnownFamily(const VString& inFamily) { return CountFamilyFonts(inFamily, -1, -1) > 0; }

// Asks one thing at a time: a bold face of any slant, or a slanted face of any weight. Italic is
// slant 100 and oblique 110, so both pass the second test.
bool FamilyHasFace(const VString& inFamily, bool inBold)
{
    // Oblique faces slant further than italic ones.
    return inBold ? CountFamilyFonts(inFamily, FC_WEIGHT_BOLD, -1) > 0
                  : CountFamilyFonts(inFamily, -1, FC_SLANT_ITALIC) > 0;
}

std::vector<VString> GetFamilyNames() { return ListFontNames(FC_FAMILY); }

std::vector<VString> GetFullNames() { return ListFontNames(FC_FULLNAME); }

// False also when the fallback folder is in use: it tells whether the project's configuration was
// read and its family found, not whether text can be laid out.
bool IsConfigured()
{
    std::lock_guard lock(GetLock());
    return GetEngine().configured;
}

std::string GetConfigurationError()
{
    std::lock_guard lock(GetLock());
    return GetEngine().error;
}

}  // namespace ovak::textengine
