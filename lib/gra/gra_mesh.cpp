/*
 * Builds the meshes and mesh instances that draws use, from three thread-safe pools. A mesh starts
 * with a reference count of zero, so the create functions take a holding pointer before filling it
 * in. Structured and segmented meshes get a new vertex buffer and, when small enough, the shared
 * sequential index buffer; CreateMesh works from the caller's buffers and derives its counts from
 * them. A segmented mesh also keeps raw pointers into its buffer's current copy, which depend on
 * the vertex count and are worked out again when that count is set.
 */
#include "gra/gra_mesh.h"

#include "core/memory/free_list.h"
#include "gra/gra_vertex_format.h"

namespace Zant::Gra {

namespace {

Core::Memory::CFreeListThreadSafe<CGraStructuredMesh, 256> g_StructuredMeshPool;
Core::Memory::CFreeListThreadSafe<CGraSegmentsMesh, 256> g_SegmentsMeshPool;
Core::Memory::CFreeListThreadSafe<CGraMeshInstance, 256> g_MeshInstancePool;

// The largest vertex count that gets the shared 16-bit sequential indices; from 65536 vertices on,
// the mesh keeps a null index buffer and is drawn without indices.
constexpr uint32_t kSequentialLimit = 65535;

uint32_t RoundUp4(uint32_t value) { return (value + 3) & ~3u; }

// A new vertex buffer over the format with one copy (the mesh holds it).
Core::intrusive_ptr<CGraVertexBuffer> MakeVertexBuffer(const CGraVertexFormat* format, int32_t perElement) {
    return Core::intrusive_ptr<CGraVertexBuffer>(new CGraVertexBuffer(format, perElement, 1));
}

// Segment i starts where segment i - 1 ends, each vertex of a segment taking
// its element's size rounded up to 4 bytes.
void LayOutSegments(CGraSegmentsMesh& mesh, uint32_t count) {
    mesh.vertexCount = mesh.drawCount = count;
    mesh.elementCount = mesh.format ? std::min(mesh.format->elementCount, CGraSegmentsMesh::kMaxSegments) : 0;
    if (!mesh.vertexBuffer) return;
    mesh.vertexBuffer->uploaded = 0;
    auto* start = static_cast<uint8_t*>(
        mesh.vertexBuffer->copyCount ? mesh.vertexBuffer->copies[mesh.vertexBuffer->currentCopy] : nullptr);
    // With 100 vertices and element sizes 12 and 6, segment 0 starts at byte 0, segment 1 at 1200,
    // and the end is at 1200 + 100 * 8 = 2000. A buffer with no copies leaves start null, and the
    // segments then become null too.
    for (uint32_t i = 0; i < mesh.elementCount; ++i) {
        mesh.segments[i] = start;
        if (start) start += size_t{count} * RoundUp4(mesh.format->sizes[i]);
    }
}

}  // namespace

// ---------------------------------------------------------------- meshes

CGraMesh::~CGraMesh() {
    indexBuffer.reset();
    vertexBuffer.reset();
}

void CGraMesh::setVertexCount(uint32_t n) { vertexCount = drawCount = n; }

void CGraMesh::setVertexBuffer(CGraVertexBuffer* buffer) {
    vertexBuffer = buffer;
    // A null buffer leaves the earlier format in place.
    if (buffer) format = buffer->format;
}

void CGraMesh::setIndexBuffer(CGraIndexBuffer* buffer) { indexBuffer = buffer; }

// Being noexcept, a null from the pool makes the new expression skip the constructor and yield
// null, which the create functions test.
void* CGraStructuredMesh::operator new(size_t) noexcept { return g_StructuredMeshPool.alloc(); }
void CGraStructuredMesh::operator delete(void* pointer) noexcept {
    if (pointer) g_StructuredMeshPool.free(pointer);
}

void* CGraSegmentsMesh::getSegmentAtStart(uint32_t index) {
    if (index >= kMaxSegments || !segments[index] || !format) return nullptr;
    return segments[index] + size_t{format->sizes[index]} * firstVertex;
}

// Each start depends on the count, so the pointers move, while bytes already written stay where
// they are. The buffer is not reallocated: n must not exceed the count it was allocated for.
void CGraSegmentsMesh::setVertexCount(uint32_t n) { LayOutSegments(*this, n); }

void* CGraSegmentsMesh::operator new(size_t) noexcept { return g_SegmentsMeshPool.alloc(); }
void CGraSegmentsMesh::operator delete(void* pointer) noexcept {
    if (pointer) g_SegmentsMeshPool.free(pointer);
}

Core::intrusive_ptr<CGraMesh> CreateStructuredMesh(const CGraVertexFormat* format, uint32_t vertexCount,
                                                   int32_t primitive, int32_t memoryKind) {
    auto* mesh = new CGraStructuredMesh();
    if (!mesh) return {};
    Core::intrusive_ptr<CGraMesh> held(mesh);
    mesh->vertexCount = mesh->drawCount = vertexCount;
    mesh->primitive = primitive;
    mesh->vertexBuffer = MakeVertexBuffer(format, 1);
    mesh->format = format;
    if (mesh->vertexBuffer) mesh->vertexBuffer->allocate(format ? format->stride : 0, vertexCount, memoryKind);
    if (vertexCount <= kSequentialLimit) mesh->indexBuffer = g_GraSequentialIndexBuffer16;
    return held;
}

Core::intrusive_ptr<CGraMesh> CreateMesh(Core::intrusive_ptr<CGraVertexBuffer> vertexBuffer,
                                         Core::intrusive_ptr<CGraIndexBuffer> indexBuffer, int32_t primitive) {
    auto* mesh = new CGraStructuredMesh();
    if (!mesh) return {};
    Core::intrusive_ptr<CGraMesh> held(mesh);
    mesh->drawCount = 0;
    mesh->primitive = primitive;
    mesh->setVertexBuffer(vertexBuffer.get());
    mesh->setIndexBuffer(indexBuffer.get());
    const uint32_t stride = mesh->format ? mesh->format->stride : 0;
    // 1000 bytes at a stride of 32 make 31 vertices, the odd 8 bytes being left out; a zero stride
    // gives 0 instead of a division by zero.
    mesh->setVertexCount(vertexBuffer && stride ? vertexBuffer->bytesPerCopy / stride : 0);
    // Must follow setVertexCount, which overwrites the draw count as well.
    mesh->setDrawCount(indexBuffer ? indexBuffer->indexCount : mesh->vertexCount);
    return held;  // the references passed in go with the arguments
}

Core::intrusive_ptr<CGraMesh> CreateSegmentsMesh(const CGraVertexFormat* format, uint32_t vertexCount,
                                                 int32_t primitive, int32_t memoryKind) {
    auto* mesh = new CGraSegmentsMesh();
    if (!mesh) return {};
    Core::intrusive_ptr<CGraMesh> held(mesh);
    uint32_t perVertex = 0;
    // The same rounding as in LayOutSegments, so the segments fit the buffer: sizes 12 and 6 need
    // 20 bytes a vertex.
    for (uint32_t i = 0; format && i < format->elementCount; ++i) perVertex += RoundUp4(format->sizes[i]);
    mesh->vertexBuffer = MakeVertexBuffer(format, 0);
    mesh->format = format;
    if (mesh->vertexBuffer) mesh->vertexBuffer->allocate(perVertex, vertexCount, memoryKind);
    // Needs the allocation above, whose copy the segment pointers point into.
    LayOutSegments(*mesh, vertexCount);
    mesh->primitive = primitive;
    if (vertexCount <= kSequentialLimit) mesh->indexBuffer = g_GraSequentialIndexBuffer16;
    return held;
}

// ---------------------------------------------------------------- mesh instances

CGraMeshInstance::CGraMeshInstance(CGraShaderBase* shaderArg, CGraMesh* meshArg, bool withParameters)
    : shader(shaderArg), mesh(meshArg), world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}} {
    if (withParameters) setShader(shaderArg);
}

CGraMeshInstance::~CGraMeshInstance() {
    mesh.reset();
    parameters.reset();
    shader.reset();
}

void CGraMeshInstance::setShader(CGraShaderBase* newShader) {
    shader = newShader;
    if (newShader && newShader->needsNoParameterBuffer()) return;
    parameters = Core::intrusive_ptr<CGraShaderParameterBuffer>(new CGraShaderParameterBuffer(newShader, 0));
}

void* CGraMeshInstance::operator new(size_t) noexcept { return g_MeshInstancePool.alloc(); }
void CGraMeshInstance::operator delete(void* pointer) noexcept {
    if (pointer) g_MeshInstancePool.free(pointer);
}

Core::intrusive_ptr<CGraMeshInstance> GraUtilCreateMeshInstance(CGraShaderBase* shader, CGraMesh* mesh,
                                                                bool withParameters) {
    return Core::intrusive_ptr<CGraMeshInstance>(new CGraMeshInstance(shader, mesh, withParameters));
}

}  // namespace Zant::Gra
