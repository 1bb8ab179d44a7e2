// Keeps plain globals (structs, arrays, numbers) as a test found them and writes them back
// after it, so that what one test sets never reaches the next.
#pragma once
#include <cstring>
#include <type_traits>
#include <vector>

class KeptGlobals {
 public:
  KeptGlobals() = default;
  KeptGlobals(const KeptGlobals&) = delete;
  KeptGlobals& operator=(const KeptGlobals&) = delete;
  ~KeptGlobals() { Restore(); }

  // Copies each global's bytes as they are now.
  template <typename... T>
  void Keep(T&... globals) {
    (KeepOne(globals), ...);
  }

  // Writes every kept global back, the last kept first, and forgets them.
  void Restore() {
    for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept)
      std::memcpy(kept->Place, kept->Bytes.data(), kept->Bytes.size());
    kept_.clear();
  }

 private:
  struct Kept {
    void* Place;
    std::vector<unsigned char> Bytes;
  };

  template <typename T>
  void KeepOne(T& global) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data is kept byte for byte");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&global);
    kept_.push_back({&global, std::vector<unsigned char>(bytes, bytes + sizeof global)});
  }

  std::vector<Kept> kept_;
};
