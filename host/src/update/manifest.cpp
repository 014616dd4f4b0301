#include "update/manifest.h"

#include <nlohmann/json.hpp>

namespace plenk::update {
namespace {

using nlohmann::json;

// Reads an optional text field; a field of another type is an error, not silently dropped.
bool read_text(const json& object, const char* key, std::optional<std::string>& out, std::string& error,
               std::string_view where) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string(where) + "\"" + key + "\" is not a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool read_entry(const json& object, PlatformEntry& entry, std::string& error, std::string_view where) {
  return read_text(object, "url", entry.url, error, where) &&
         read_text(object, "signature", entry.signature, error, where);
}

}  // namespace

Outcome<Manifest> parse_manifest(std::string_view json_text) {
  json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Outcome<Manifest>::failure("the update manifest is not valid JSON");
  if (!doc.is_object()) return Outcome<Manifest>::failure("the update manifest is not a JSON object");

  Manifest m;
  std::string error;
  std::optional<std::string> version;
  if (!read_text(doc, "version", version, error, "in the update manifest, "))
    return Outcome<Manifest>::failure(error);
  if (!version) return Outcome<Manifest>::failure("the update manifest has no \"version\"");
  auto parsed = parse_version(*version);
  if (!parsed)
    return Outcome<Manifest>::failure("the update manifest's version \"" + *version +
                                      "\" is not a semantic version");
  m.version = *parsed;
  m.version_text = *version;
  if (!read_text(doc, "notes", m.notes, error, "in the update manifest, ") ||
      !read_text(doc, "pub_date", m.pub_date, error, "in the update manifest, "))
    return Outcome<Manifest>::failure(error);

  if (auto it = doc.find("platforms"); it != doc.end() && !it->is_null()) {
    if (!it->is_object())
      return Outcome<Manifest>::failure("the update manifest's \"platforms\" is not an object");
    for (const auto& [key, value] : it->items()) {
      if (!value.is_object())
        return Outcome<Manifest>::failure("the update manifest's platform \"" + key + "\" is not an object");
      PlatformEntry entry;
      if (!read_entry(value, entry, error, "in the update manifest's platform \"" + key + "\", "))
        return Outcome<Manifest>::failure(error);
      m.platforms.emplace(key, std::move(entry));
    }
  }
  PlatformEntry top;
  if (!read_entry(doc, top, error, "in the update manifest, ")) return Outcome<Manifest>::failure(error);
  if (top.url || top.signature) m.single = std::move(top);
  return Outcome<Manifest>::success(std::move(m));
}

Outcome<Download> select_download(const Manifest& manifest, std::string_view os, std::string_view arch,
                                  std::string_view bundle_type) {
  std::string plain = std::string(os) + "-" + std::string(arch);
  std::string specific = bundle_type.empty() ? std::string() : plain + "-" + std::string(bundle_type);

  const PlatformEntry* chosen = nullptr;
  std::string chosen_name;
  if (!specific.empty()) {
    if (auto it = manifest.platforms.find(specific); it != manifest.platforms.end()) {
      chosen = &it->second;
      chosen_name = specific;
    }
  }
  if (!chosen) {
    if (auto it = manifest.platforms.find(plain); it != manifest.platforms.end()) {
      chosen = &it->second;
      chosen_name = plain;
    }
  }
  if (!chosen && manifest.single) {
    chosen = &*manifest.single;
    chosen_name = "the single download";
  }
  if (!chosen)
    return Outcome<Download>::failure("the update manifest offers nothing for platform " +
                                      (specific.empty() ? plain : specific));
  if (!chosen->url || chosen->url->empty())
    return Outcome<Download>::failure("the update manifest's entry for " + chosen_name + " has no url");
  if (!chosen->signature || chosen->signature->empty())
    return Outcome<Download>::failure("the update manifest's entry for " + chosen_name + " has no signature");
  return Outcome<Download>::success({*chosen->url, *chosen->signature});
}

}  // namespace plenk::update
