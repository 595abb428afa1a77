#pragma once
// Meshes tie a vertex buffer and an index buffer to a primitive and the
// counts of one draw; mesh instances tie a mesh to a shader, its parameter
// buffer and a world matrix, and are what the renderer draws. Both are
// reference counted and pooled.

#include <atomic>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/mtx/matrix.h"
#include "gra/gra_buffer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"

namespace Zant::Gra {

class CGraVertexFormat;

enum EGraPrimitive : int32_t {
    kGraPointList = 0,
    kGraLineList = 1,
    kGraTriangleList = 2,
    kGraTriangleStrip = 3,
};

class CGraMesh {
public:
    CGraMesh() = default;
    virtual ~CGraMesh();
    CGraMesh(const CGraMesh&) = delete;
    CGraMesh& operator=(const CGraMesh&) = delete;

    virtual uint32_t getSegmentCount() { return 0; }
    virtual void* getSegment(uint32_t index) = 0;
    virtual void* getSegmentAtStart(uint32_t index) = 0;
    // Vertex count and draw count both become n.
    virtual void setVertexCount(uint32_t n);
    virtual void setDrawCount(uint32_t n) { drawCount = n; }

    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Stores the buffer and takes the vertex format from it.
    void setVertexBuffer(CGraVertexBuffer* buffer);
    void setIndexBuffer(CGraIndexBuffer* buffer);

    const CGraVertexFormat* format = nullptr;
    Core::intrusive_ptr<CGraVertexBuffer> vertexBuffer;
    Core::intrusive_ptr<CGraIndexBuffer> indexBuffer;
    uint32_t vertexCount = 0;
    uint32_t drawCount = 0;
    int32_t primitive = kGraTriangleList;
    uint32_t firstVertex = 0;  // added to every index, or the first vertex drawn without indices
    uint32_t firstIndex = 0;
    std::atomic<int32_t> refCount{0};
    uint32_t reserved = 0;
};

inline void intrusive_ptr_add_ref(CGraMesh* mesh) { mesh->addRef(); }
inline void intrusive_ptr_release(CGraMesh* mesh) { mesh->release(); }

// Vertices interleaved in one vertex buffer.
class CGraStructuredMesh final : public CGraMesh {
public:
    void* getSegment(uint32_t) override { return nullptr; }
    void* getSegmentAtStart(uint32_t) override { return nullptr; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
};

// Every element in a segment of its own inside the vertex buffer's copy.
class CGraSegmentsMesh final : public CGraMesh {
public:
    static constexpr uint32_t kMaxSegments = 16;

    uint32_t getSegmentCount() override { return elementCount; }
    void* getSegment(uint32_t index) override { return index < kMaxSegments ? segments[index] : nullptr; }
    void* getSegmentAtStart(uint32_t index) override;
    void setVertexCount(uint32_t n) override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    uint8_t* segments[kMaxSegments] = {};
    uint8_t flags[kMaxSegments] = {};
    uint32_t elementCount = 0;
};

class CGraMeshInstance final : public Core::RefCountForIntrusivePtr<CGraMeshInstance> {
public:
    // With the parameter flag set, the instance gets a parameter buffer for
    // the shader.
    CGraMeshInstance(CGraShaderBase* shader, CGraMesh* mesh, bool withParameters);
    ~CGraMeshInstance() override;

    // Stores the shader and, unless it draws without one, a new parameter
    // buffer for it.
    void setShader(CGraShaderBase* shader);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    Core::intrusive_ptr<CGraShaderBase> shader;
    Core::intrusive_ptr<CGraShaderParameterBuffer> parameters;
    Core::intrusive_ptr<CGraMesh> mesh;
    Core::CMatrix44 world;
};

// A mesh with a vertex buffer of its own (one interleaved GPU buffer);
// up to 65535 vertices it draws through the shared sequential index buffer.
Core::intrusive_ptr<CGraMesh> CreateStructuredMesh(const CGraVertexFormat* format, uint32_t vertexCount,
                                                   int32_t primitive, int32_t memoryKind);
// A mesh over the given buffers: vertex count from the vertex buffer's
// bytes, draw count from the index buffer's indices (else the vertex count).
Core::intrusive_ptr<CGraMesh> CreateMesh(Core::intrusive_ptr<CGraVertexBuffer> vertexBuffer,
                                         Core::intrusive_ptr<CGraIndexBuffer> indexBuffer, int32_t primitive);
Core::intrusive_ptr<CGraMesh> CreateSegmentsMesh(const CGraVertexFormat* format, uint32_t vertexCount,
                                                 int32_t primitive, int32_t memoryKind);
Core::intrusive_ptr<CGraMeshInstance> GraUtilCreateMeshInstance(CGraShaderBase* shader, CGraMesh* mesh,
                                                                bool withParameters);

}  // namespace Zant::Gra
