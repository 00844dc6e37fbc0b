// Keeps the fakes library non-empty until the first fake peer lands.
namespace {
[[maybe_unused]] constexpr int kFakesLibrary = 0;
}
