#pragma once
// The presentation layer's 3D object-file manager: up to 1024 loaded 3D
// object files, one row each at an index the game chooses. A row is built
// over a checked file image (from memory, from an LZS-packed image, or from a
// subset of another row), its vertices are converted into the draw layout,
// and it is released with a delay of three frames so that the frames in
// flight can finish with its buffers. The manager also keeps the node pool
// that models take their node instances from, the shared index block of
// every 3D mesh draw, and the render state 3D draws are queued with.

#include <cstddef>
#include <cstdint>

#include "game/wrap/tisk/other/tov3dobjectfile.h"

class clsFileBase;
class clsTovTexture;
struct stcTovVertexBuffer;
struct VertexBuffer_Data;

inline constexpr int32_t kTovObfRowCount = 1024;
inline constexpr uint32_t kTovModelNodeUnit = 432;
inline constexpr int32_t kTovReleaseDelayFrames = 3;
inline constexpr int32_t kTovLoadFinished = 999;

struct stcTovRenderState {
    uint32_t flags;
};

// One row of the table: a loaded (or built) 3D object file.
struct stcObfFile {
    uint8_t ownsData;        // the model data block is freed with the row
    uint8_t sharesTextures;  // the textures belong to another row
    uint8_t version;
    stcObfHeader header;
    uint8_t* modelData;      // the file from byte 48; null: empty row
    uint32_t modelDataSize;
    uint32_t sectionCount[kObfSectionCount];
    uint8_t* section[kObfSectionCount];  // null when the file has none
    uint32_t vertexCount;
    uint8_t* vertices;
    uint32_t textureCount;
    uint32_t TextureLoadCount;
    uint8_t* textureInfo;     // 4 bytes a texture: frames, unused, duration, 1 for a palette image
    clsTovTexture** textures;
    stcTovVertexBuffer* converted;
    void* convertedData;
    int32_t convertedState;  // -1 none, 1 built
    uint32_t releaseImmediate;
    VertexBuffer_Data* engineBuffer;
};

class clsTov3DManager {
public:
    clsTov3DManager();
    ~clsTov3DManager();
    clsTov3DManager(const clsTov3DManager&) = delete;
    clsTov3DManager& operator=(const clsTov3DManager&) = delete;

    // Takes the buffer (zero-filled) as the node pool, empties every row and
    // becomes g_Tov3DManager; mSetup does the same without the latter.
    void mInit(void* buffer, size_t size);
    void mSetup(void* buffer, size_t size);

    // --- loading through an archive reader
    // One step of a paced load of entry `name` into the row: 0 while it goes
    // on, 1 when finished, -1 when it failed (a refused read, or a damaged
    // file, which also empties the row so that a new load can start). One
    // read per step and one texture per step.
    int32_t mLoadObjectFile(clsFileBase* reader, const char* name, int32_t row, bool compressed);
    // The whole load at once: 0 on success, 1 on failure.
    int32_t mLoadArchiveSync(clsFileBase* reader, const char* name, int32_t row, bool compressed);
    // The whole load at once from a loose file: false on success, true when
    // it cannot be opened or read, or is damaged.
    bool mLoadFileSync(const char* path, int32_t row);

    // Single steps of a paced load, each answering 0 when the reader took
    // its read request and 1 when it refused it (or the header read before
    // does not fit the entry): the entry's first 48 bytes into the row's
    // header slot; the model data the header slot names; the whole entry
    // into the row's file buffer.
    int32_t mReadHeader(clsFileBase* reader, const char* name, int32_t row);
    int32_t mReadModelData(clsFileBase* reader, const char* name, int32_t row);
    int32_t mReadWholeFile(clsFileBase* reader, const char* name, int32_t row);
    // Decodes the packed file in the row's file buffer and builds the row
    // from it: 0 when built, 1 when the row has no file buffer or the file
    // is damaged (the buffer is freed either way).
    int32_t mDecodeAndBuild(int32_t row);

    // --- building rows; every build first unloads the row and checks the file:
    // a damaged file leaves the row empty and answers false.
    // Over a caller's image of `size` bytes (header, model data, texture
    // block); the row does not own the image.
    bool mBuildFromImage(const void* image, size_t size, int32_t row);
    // Over a caller's image of `size` bytes that may go before the row does:
    // the row keeps its own copy of the model data (the textures are made
    // during the call).
    bool mBuildFromImageCopy(const void* image, size_t size, int32_t row);
    // Over a file image in parts: the 48-byte header, the model data block
    // (file bytes from 48 on) and the texture block, or null to take it from
    // `data` at the header's texture offset. The row does not own the block.
    bool mBuildFromImage(const void* header, const void* data, size_t dataSize, const void* textures,
                         size_t textureSize, int32_t row);
    // Builds row `target` from n meshes of row `source`: their entries,
    // primitives and vertices copied into one new block (the row owns it),
    // renumbered from 0, with modelCount empty model id entries. The target
    // uses the source's textures without owning them. False when the source
    // is empty or a mesh index is outside it.
    bool mBuildSubsetRow(int32_t source, int32_t target, int32_t n, const int32_t* meshIndices, int32_t modelCount);
    // From an LZS-packed file: a 4-byte prefix, then the stream. The row owns
    // its copy of the model data.
    bool mBuildFromCompressed(const void* file, size_t size, int32_t row);
    // Converts the row's vertices into the draw layout (28 bytes a vertex for
    // version 1, 40 for version 2) and uploads version 2 to the row's engine
    // vertex buffer.
    bool mBuildVertices(int32_t row);
    void mReleaseVertices(int32_t row);

    // --- release
    void mUnloadRow(int32_t row);
    void mReleaseRow(int32_t row);
    void mUnloadAll();
    void mProcessPendingReleases();
    int32_t mPendingCount() const { return mPending; }

    // --- queries
    bool mIsIdle() const;
    bool mIsLoaded(int32_t row) const;
    int32_t mLoadState(int32_t row) const;
    stcObfFile* mGetRow(int32_t row);
    void mSetReleaseImmediate(int32_t row, uint32_t flag);
    uint32_t mIsReleaseImmediate(int32_t row) const;

    // --- node pool: units of 432 bytes whose byte "in use" the pool keeps.
    void* mAllocNode();
    void mFreeNode(void* node);
    uint32_t mNodeCapacity() const { return mNodeCapacityCount; }
    uint32_t mNodesInUse() const { return mNodeInUse; }

    // 0, 1, ..., 65535: the index data of every 3D mesh draw.
    const uint16_t* mSharedIndices() const { return mIndices; }

    // The render state 3D draw packets are queued with.
    const stcTovRenderState* mGetRenderState() const { return &mRenderState; }

    stcTovRenderState mRenderState{};
    int32_t mBufferIndex = 0;  // 0-2

private:
    static bool mValidRow(int32_t row) { return row >= 0 && row < kTovObfRowCount; }
    bool mSetupRow(int32_t row, const stcObfHeader& header, uint8_t* data, uint32_t dataSize,
                   const uint8_t* textures, size_t textureSize, const stcObfLayout& layout, bool allTextures = true,
                   const char* textureName = "3D", int32_t textureFlag = 1);
    void mCreateTexture(int32_t row, const uint8_t* textures, size_t textureSize, uint32_t index, const char* name,
                        int32_t flag);
    bool mSetupRowFromParts(int32_t row, const stcObfHeader& header, uint8_t* data, uint32_t dataSize,
                            const uint8_t* textures, size_t textureSize, const char* textureName, int32_t textureFlag);
    int32_t mFailLoad(int32_t row);
    void mDropLoadBuffers(int32_t row);
    void mReleaseResources(stcObfFile& file);
    void mFinishLoad(int32_t row);

    uint8_t* mNodePool = nullptr;
    uint32_t mNodeInUse = 0;
    uint32_t mNodeCapacityCount = 0;
    uint16_t* mIndices = nullptr;
    int32_t mLoadStates[kTovObfRowCount] = {};
    uint8_t mHeaderSlots[kTovObfRowCount][kObfHeaderSize] = {};
    uint8_t* mFileBuffers[kTovObfRowCount] = {};  // the packed file, or the texture block
    uint32_t mFileBufferSizes[kTovObfRowCount] = {};
    uint8_t* mLoadData[kTovObfRowCount] = {};     // the model data block being read
    stcObfFile mRows[kTovObfRowCount] = {};
    int32_t mPending = 0;
    int32_t mPendingCountdown[kTovObfRowCount] = {};
    int32_t mPendingRow[kTovObfRowCount] = {};
    stcObfFile mPendingRows[kTovObfRowCount] = {};
    // Set while a synchronous load runs: its texture block goes to the
    // memory thread to be freed once the textures are made.
    bool mSyncLoading = false;
};

// Made by the presentation layer's start-up; null outside it.
extern clsTov3DManager* g_Tov3DManager;

// The manager the presentation layer's start-up made; null outside it.
clsTov3DManager* tov3DManagerInstance();

// The 3D manager's per-frame step: the pending releases.
void tov3DManagerFrame();
void tov3DManagerFrameStep();
void tov3DManagerTerm();

stcObfFile* tovGetObjectFileRow(int32_t row);
void* tovGetRowVertexData(int32_t row);
bool tovRowHasNoVertexData(int32_t row);
// Builds the row over a whole file image of `size` bytes and converts its
// vertices; false when the file is damaged. The row reads the image itself,
// which must stay until the row is unloaded.
bool tovBuildObjectRowFromImage(const void* image, size_t size, int32_t row);
void tovUnloadObjectRow(int32_t row);
// The effect banks' form of the build from an image.
bool tovBuildEffectObjectRow(const void* image, size_t size, int32_t row);
// mLoadFileSync, then the vertex conversion; false on success.
bool tovLoadObjectFileSync(const char* path, int32_t row);
