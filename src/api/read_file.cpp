// ReadMeshFile: Assimp reads the file; the points of its meshes are welded where their
// coordinates are equal, so that faces share them by index (STL, and Assimp's own
// de-indexing of the other formats, give every corner its own copy).
//
// Kept in a translation unit and a library of its own: builds without Assimp (WebAssembly)
// leave it out and keep the rest of the interface.

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "quilmora/quilmora.h"

namespace quilmora {
namespace {

struct PointKey {
    std::uint32_t x, y, z;
    bool operator==(const PointKey&) const = default;
};

struct PointHash {
    std::size_t operator()(const PointKey& k) const {
        std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (k.y + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= (k.z + 0x165667B1ull) * 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

std::uint32_t Bits(float value) {
    if (value == 0.0f) {
        value = 0.0f; // -0 and +0 are one point
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

MeshFile Fail(Status status, const std::string& detail) {
    MeshFile file;
    file.status = status;
    file.message = Message(status);
    if (!detail.empty()) {
        file.message += ": " + detail;
    }
    return file;
}

// Assimp's messages can span lines; the reader's is one line.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The name's extension in lower case, with its dot.
std::string Extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool KnownExtension(const std::string& path) {
    const std::string ext = Extension(path);
    return ext == ".obj" || ext == ".off" || ext == ".stl" || ext == ".ply";
}

// A binary STL (one that does not begin with "solid", the mark of ASCII STL) whose count
// of triangles needs more bytes than it has: the reason, else empty. Assimp would only say that
// it cannot tell the file's kind.
std::string BinaryStlSizeFault(const std::string& path, std::uintmax_t size) {
    std::ifstream in(path, std::ios::binary);
    char header[84] = {};
    if (size < 84 || !in.read(header, sizeof header)) {
        return size < 84 && std::string(header, 5) != "solid" ? "too short for an STL file" : "";
    }
    if (std::string(header, 5) == "solid") {
        return {};
    }
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i) {
        count |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[80 + i])) << (8 * i);
    }
    // Longer is left to Assimp: some writers pad the file.
    const std::uintmax_t expected = 84 + std::uintmax_t{50} * count;
    if (expected <= size) {
        return {};
    }
    return "its header claims " + std::to_string(count) + " triangles (" +
           std::to_string(expected) + " bytes) but the file has only " + std::to_string(size) +
           " bytes";
}

MeshFile Read(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return Fail(Status::CannotRead,
                    std::filesystem::exists(path, error) ? "not a regular file" : "no such file");
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        return Fail(Status::CannotRead, std::strerror(errno));
    }
    if (std::filesystem::file_size(path, error) == 0) {
        return Fail(Status::Empty, "the file is empty");
    }
    if (!KnownExtension(path)) {
        return Fail(Status::NotAMesh, "the name does not end in .obj, .off, .stl or .ply");
    }
    if (Extension(path) == ".stl") {
        const std::string fault = BinaryStlSizeFault(path, std::filesystem::file_size(path, error));
        if (!fault.empty()) {
            return Fail(Status::NotAMesh, fault);
        }
    }
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr) {
        return Fail(Status::NotAMesh, OneLine(importer.GetErrorString()));
    }
    MeshFile file;
    std::size_t corners = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        corners += scene->mMeshes[m]->mNumVertices;
    }
    std::unordered_map<PointKey, std::uint32_t, PointHash> indexOf;
    indexOf.reserve(corners / 4 + 16);
    std::vector<std::uint32_t> welded;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& part = *scene->mMeshes[m];
        welded.assign(part.mNumVertices, 0);
        for (unsigned v = 0; v < part.mNumVertices; ++v) {
            const aiVector3D& p = part.mVertices[v];
            const PointKey key{Bits(p.x), Bits(p.y), Bits(p.z)};
            const auto [it, fresh] =
                indexOf.try_emplace(key, static_cast<std::uint32_t>(file.mesh.points.size()));
            if (fresh) {
                file.mesh.points.push_back({p.x, p.y, p.z});
            }
            welded[v] = it->second;
        }
        for (unsigned f = 0; f < part.mNumFaces; ++f) {
            const aiFace& face = part.mFaces[f];
            // Points and lines of the file bound nothing; they are no faces.
            if (face.mNumIndices < 3) {
                continue;
            }
            std::vector<std::uint32_t> ring(face.mNumIndices);
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                const unsigned index = face.mIndices[k];
                ring[k] = index < part.mNumVertices ? welded[index] : 0xFFFFFFFFu;
            }
            file.mesh.faces.push_back(std::move(ring));
        }
    }
    if (file.mesh.points.empty() || file.mesh.faces.empty()) {
        return Fail(Status::Empty, "no faces");
    }
    return file;
}

} // namespace

MeshFile ReadMeshFile(const std::string& path) {
    try {
        return Read(path);
    } catch (const std::bad_alloc&) {
        return Fail(Status::CannotRead, "out of memory");
    } catch (const std::exception& e) {
        return Fail(Status::NotAMesh, OneLine(e.what()));
    } catch (...) {
        return Fail(Status::NotAMesh, "");
    }
}

} // namespace quilmora
