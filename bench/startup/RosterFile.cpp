// Quintaro - a dice game. MIT licence, see LICENSE.
//
// roster_file COUNT PATH
//
// Writes a roster of COUNT records with unique names to PATH, byte by byte as the game
// stores it: a length byte, 30 name bytes (the name, then zeros), a zero padding byte
// and the high score as a signed 32-bit integer, least significant byte first. Written
// independently of the game's roster code, so the benchmark feeds it a file as any
// other writer would make it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COUNT PATH\n", argv[0]);
        return 2;
    }
    const long count = std::atol(argv[1]);
    std::FILE *file = std::fopen(argv[2], "wb");
    if (count < 0 || file == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    constexpr std::size_t kRecord = 36;
    std::vector<unsigned char> buffer;
    buffer.reserve(kRecord * 4096);
    for (long i = 0; i < count; ++i) {
        std::array<unsigned char, kRecord> rec{};
        char name[32];
        const int length = std::snprintf(name, sizeof name, "Player %07ld", i + 1);
        rec[0] = static_cast<unsigned char>(length);
        std::memcpy(&rec[1], name, static_cast<std::size_t>(length));
        const auto score = static_cast<std::uint32_t>((i * 7919) % 1576);
        for (std::size_t b = 0; b < 4; ++b) {
            rec[32 + b] = static_cast<unsigned char>((score >> (8 * b)) & 0xFFu);
        }
        buffer.insert(buffer.end(), rec.begin(), rec.end());
        if (buffer.size() >= kRecord * 4096 || i + 1 == count) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
                std::perror(argv[2]);
                return 1;
            }
            buffer.clear();
        }
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
