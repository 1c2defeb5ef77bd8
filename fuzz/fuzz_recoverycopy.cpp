// Any bytes as a recovery copy: decoding reads only what is there, and a copy
// that decodes encodes back to the very same bytes. The input's last eight
// bytes are made its check first (FNV-1a of the rest, as a copy carries it),
// so that the record behind the roster is reached, not only the check.

#include "roster/FileLayout.h"
#include "roster/RecoveryCopy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No check looks at the roster's bytes: zeros, and the fuzzer varies
    // only what follows them.
    std::vector<unsigned char> bytes(MonsterFileSize, 0);
    bytes.insert(bytes.end(), data, data + size);
    if (bytes.size() >= MonsterFileSize + 8 + 8) {
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3u;
        }
        for (int i = 0; i < 8; ++i)
            bytes[bytes.size() - 8 + std::size_t(i)] = static_cast<unsigned char>(hash >> (8 * i));
    }
    const auto contents = DecodeRecoveryCopy(bytes);
    if (contents && EncodeRecoveryCopy(*contents) != bytes) {
        std::fputs("fuzz_recoverycopy: a decoded copy encodes to other bytes\n", stderr);
        std::abort();
    }
    return 0;
}
