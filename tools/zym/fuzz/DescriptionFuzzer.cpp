// libFuzzer target: zym build's path from JSON text to file bytes. Reading
// the description, building the model and writing its image must neither
// crash, hang nor allocate beyond the input on any text; what the reader
// accepts and the model writes must pass the check or be refused by it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "io/MemBinaryFileW.h"
#include "zym/Checker.h"
#include "zym/DescriptionJson.h"
#include "zym/ModelBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const zym::Description d = zym::parseDescription(std::span(data, size), size);
        const zy::Ref<model::RootNode> root = zym::buildModel(d);
        io::MemBinaryFileW image;
        root->writeImage(image, d.version);
        zym::checkFile(image.buffer());
    } catch (const zy::ExtException&) {
        // A refused description is a result, not a failure.
    }
    return 0;
}
