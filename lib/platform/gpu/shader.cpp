// Stored programs: their reflection, the catalogue, compiling them into
// separable GL programs and checking each program's table against GL's
// introspection at link time.

#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/gpu/glx_no_drawable.h"
#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// ---------------------------------------------------------------- reflection

const ShaderCode* ReflectShader(const void* code, size_t size) {
    // What callers pass as code is a ShaderCode structure itself, so the size must match exactly
    // before anything in it is read.
    if (!code || size != sizeof(ShaderCode)) return nullptr;
    const auto* stored = static_cast<const ShaderCode*>(code);
    if (stored->magic != kShaderCodeMagic || !stored->source ||
        static_cast<uint32_t>(stored->stage) >= kShaderStageCount) {
        return nullptr;
    }
    // A table may be null while its count is 0; a count without a table would send the checks
    // below through a null pointer.
    if ((stored->inputCount && !stored->inputs) || (stored->constantBufferCount && !stored->constantBuffers) ||
        (stored->bindingCount && !stored->bindings)) {
        return nullptr;
    }
    // This is the caller's own memory, not a copy; ShaderImpl copies the structure when it has to
    // outlive the call.
    return stored;
}

namespace {

// Constant-initialised: entries of every file may register before this
// file's own initialisers have run.
const StoredProgram* g_FirstStoredProgram = nullptr;

}  // namespace

// Each entry puts itself at the head of the list, so a walk from first() meets the latest
// registered program first. The list allocates nothing, which lets it work during static
// initialisation.
StoredProgram::StoredProgram(const ShaderCode& code) : code_(code), next_(g_FirstStoredProgram) {
    g_FirstStoredProgram = this;
}

// Unlinks the entry, so that a walk does not reach a destroyed one. The head has no predecessor
// and is handled apart; for the others the list is walked to the entry that points here.
StoredProgram::~StoredProgram() {
    if (g_FirstStoredProgram == this) {
        g_FirstStoredProgram = next_;
        return;
    }
    for (const StoredProgram* entry = g_FirstStoredProgram; entry; entry = entry->next_) {
        if (entry->next_ == this) {
            entry->next_ = next_;
            return;
        }
    }
}

const StoredProgram* StoredProgram::first() { return g_FirstStoredProgram; }

platform::String GlslBlockName(const char* name) {
    platform::String glsl = name ? name : "";
    // GLSL identifiers cannot hold a '$', so a leading one is replaced; other names pass
    // unchanged, and null gives an empty string.
    if (!glsl.empty() && glsl[0] == '$') glsl[0] = '_';
    return glsl;
}

// ---------------------------------------------------------------- checking

namespace {

GLenum GlStage(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Vertex: return GL_VERTEX_SHADER;
        case ShaderStage::Geometry: return GL_GEOMETRY_SHADER;
        case ShaderStage::Pixel: return GL_FRAGMENT_SHADER;
        case ShaderStage::Compute: return GL_COMPUTE_SHADER;
    }
    return GL_VERTEX_SHADER;
}

// Gathers the disagreements found in one program, a line for each. The checks return nothing
// themselves: CompileAndCheck takes an empty report as a pass.
class Report {
public:
    explicit Report(const ShaderCode& code) : name_(code.name ? code.name : "(unnamed)") {}
    // The format must use %s first and then at most two %lld, in that order; snprintf ignores
    // arguments the format does not use. A line is cut at 511 characters, so long text such as a
    // compile log goes through addText.
    void add(const char* format, const platform::String& a, long long b = 0, long long c = 0) {
        char line[512];
        std::snprintf(line, sizeof line, format, a.c_str(), b, c);
        text_ += "program ";
        text_ += name_;
        text_ += ": ";
        text_ += line;
        text_ += "\n";
    }
    void addText(const platform::String& text) { text_ += "program " + name_ + ": " + text + "\n"; }
    bool empty() const { return text_.empty(); }
    const platform::String& text() const { return text_; }

private:
    platform::String name_;
    platform::String text_;
};

// GL's name length counts the terminating zero. The string is made that long, filled, then cut at
// the zero, so a failed query (length 0) ends as an empty name.
platform::String ResourceName(GLuint program, GLenum interface, GLuint index) {
    GLint length = 0;
    const GLenum property = GL_NAME_LENGTH;
    glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &length);
    platform::String name(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramResourceName(program, interface, index, static_cast<GLsizei>(name.size()), nullptr, name.data());
    name.resize(std::strlen(name.c_str()));
    // Arrays are reported by their first element.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    return name;
}

GLint ResourceProperty(GLuint program, GLenum interface, GLuint index, GLenum property) {
    GLint value = 0;
    glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}

GLint ActiveCount(GLuint program, GLenum interface) {
    GLint count = 0;
    glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
    return count;
}

// The kind is part of the search because a table may hold one name under two types; an entry of
// another kind is passed over. The first match wins, and null means the table has none.
const ShaderBinding* FindBinding(const ShaderCode& code, const platform::String& name, bool (*kind)(ShaderInputType)) {
    for (uint32_t i = 0; i < code.bindingCount; ++i) {
        const ShaderBinding& binding = code.bindings[i];
        if (binding.name && name == binding.name && kind(binding.type)) return &binding;
    }
    return nullptr;
}

bool IsConstantBuffer(ShaderInputType type) { return type == ShaderInputType::ConstantBuffer; }
bool IsTexture(ShaderInputType type) { return type == ShaderInputType::Texture; }
// The split from read-only storage matters for slots: these types are numbered from the range that
// the stages share, the read-only ones from their own stage's range.
bool IsReadWriteStorage(ShaderInputType type) {
    return type == ShaderInputType::RwStructured || type == ShaderInputType::RwByteAddress ||
           type == ShaderInputType::AppendStructured || type == ShaderInputType::ConsumeStructured ||
           type == ShaderInputType::RwStructuredWithCounter;
}
bool IsStorage(ShaderInputType type) {
    return type == ShaderInputType::Structured || type == ShaderInputType::ByteAddress || IsReadWriteStorage(type);
}
bool IsImage(ShaderInputType type) { return type == ShaderInputType::RwTyped; }

bool IsImageType(GLint type) {
    switch (type) {
        case GL_IMAGE_2D:
        case GL_INT_IMAGE_2D:
        case GL_UNSIGNED_INT_IMAGE_2D: return true;
        default: return false;
    }
}

// A sampler type missing from this list is reported by CheckUniforms as a uniform outside every
// block, so a program using a new type needs it added here.
bool IsSamplerType(GLint type) {
    switch (type) {
        case GL_SAMPLER_1D:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_BUFFER:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D: return true;
        default: return false;
    }
}

// Components of a uniform's type, as (count of vectors, components of each);
// a matrix is counted by its major direction.
void TypeShape(GLint type, bool rowMajor, uint32_t* vectors, uint32_t* components) {
    struct Shape {
        GLint type;
        uint32_t columns, rows;
    };
    // Shapes are listed by column. GL_FLOAT_MAT4x3 has 4 columns of 3 rows: stored by columns it
    // is 4 vectors of 3 components, stored by rows 3 vectors of 4.
    static constexpr Shape kShapes[] = {
        {GL_FLOAT, 1, 1},        {GL_FLOAT_VEC2, 1, 2},   {GL_FLOAT_VEC3, 1, 3},   {GL_FLOAT_VEC4, 1, 4},
        {GL_INT, 1, 1},          {GL_INT_VEC2, 1, 2},     {GL_INT_VEC3, 1, 3},     {GL_INT_VEC4, 1, 4},
        {GL_UNSIGNED_INT, 1, 1}, {GL_UNSIGNED_INT_VEC2, 1, 2}, {GL_UNSIGNED_INT_VEC3, 1, 3},
        {GL_UNSIGNED_INT_VEC4, 1, 4}, {GL_BOOL, 1, 1}, {GL_FLOAT_MAT2, 2, 2}, {GL_FLOAT_MAT3, 3, 3},
        {GL_FLOAT_MAT4, 4, 4},   {GL_FLOAT_MAT3x4, 3, 4}, {GL_FLOAT_MAT4x3, 4, 3}, {GL_FLOAT_MAT2x4, 2, 4},
        {GL_FLOAT_MAT4x2, 4, 2}, {GL_FLOAT_MAT2x3, 2, 3}, {GL_FLOAT_MAT3x2, 3, 2},
    };
    *vectors = 1;
    *components = 4;
    // A type that is not in the table keeps the defaults set above, one vector of four components.
    for (const Shape& shape : kShapes) {
        if (shape.type != type) continue;
        *vectors = rowMajor ? shape.rows : shape.columns;
        *components = rowMajor ? shape.columns : shape.rows;
        return;
    }
}

// The bytes a block member takes, from its offset to its last component.
uint32_t MemberBytes(GLuint program, GLuint index) {
    const GLint type = ResourceProperty(program, GL_UNIFORM, index, GL_TYPE);
    const GLint arraySize = ResourceProperty(program, GL_UNIFORM, index, GL_ARRAY_SIZE);
    const GLint arrayStride = ResourceProperty(program, GL_UNIFORM, index, GL_ARRAY_STRIDE);
    const GLint matrixStride = ResourceProperty(program, GL_UNIFORM, index, GL_MATRIX_STRIDE);
    const bool rowMajor = ResourceProperty(program, GL_UNIFORM, index, GL_IS_ROW_MAJOR) != 0;
    uint32_t vectors = 1, components = 4;
    TypeShape(type, rowMajor, &vectors, &components);
    // The last vector counts just to its last component, at 4 bytes each. With a matrix stride of
    // 16, a GL_FLOAT_MAT4x3 by columns takes 3 * 16 + 12 = 60 bytes, by rows 2 * 16 + 16 = 48.
    const uint32_t element = (vectors - 1) * static_cast<uint32_t>(matrixStride > 0 ? matrixStride : 16) + components * 4;
    const uint32_t count = arraySize > 1 ? static_cast<uint32_t>(arraySize) : 1;
    // Padding after the last element is left out too: five floats at an array stride of 16 take 4
    // * 16 + 4 = 68 bytes, not 80. For a single element the stride drops out.
    return (count - 1) * static_cast<uint32_t>(arrayStride) + element;
}

// Starts from the blocks GL kept after linking and looks each up in the table, then compares
// binding, size and members. A table buffer that the program does not use has no active block and
// passes here; CheckTable still looks at it.
void CheckBlocks(GLuint program, const ShaderCode& code, uint32_t stage, Report& report) {
    const GLint blocks = ActiveCount(program, GL_UNIFORM_BLOCK);
    for (GLint b = 0; b < blocks; ++b) {
        const auto block = static_cast<GLuint>(b);
        const platform::String name = ResourceName(program, GL_UNIFORM_BLOCK, block);
        const ShaderConstantBuffer* buffer = nullptr;
        for (uint32_t i = 0; i < code.constantBufferCount; ++i) {
            // The table keeps the original name, so it is put through the same renaming as the
            // GLSL source before comparing.
            if (GlslBlockName(code.constantBuffers[i].name) == name) buffer = &code.constantBuffers[i];
        }
        if (!buffer) {
            report.add("uniform block %s is not in the table", name);
            continue;
        }
        const ShaderBinding* binding = FindBinding(code, buffer->name, IsConstantBuffer);
        if (!binding) {
            report.add("constant buffer %s has no binding in the table", name);
            continue;
        }
        const GLint glBinding = ResourceProperty(program, GL_UNIFORM_BLOCK, block, GL_BUFFER_BINDING);
        // Binding points are numbered across stages, each stage having a range of its own: bind
        // point 2 in stage 1 must be kConstantBufferBindingsPerStage + 2. Separate programs in one
        // pipeline then do not meet in a slot.
        const auto expected = static_cast<GLint>(stage * kConstantBufferBindingsPerStage + binding->bindPoint);
        if (glBinding != expected) report.add("uniform block %s has binding %lld, the rule gives %lld", name, glBinding, expected);
        const GLint dataSize = ResourceProperty(program, GL_UNIFORM_BLOCK, block, GL_BUFFER_DATA_SIZE);
        // A block smaller than the table's buffer is accepted; a larger one would read past what
        // the table describes.
        if (static_cast<uint32_t>(dataSize) > buffer->size) {
            report.add("uniform block %s takes %lld bytes, the table says %lld", name, dataSize, buffer->size);
        }
        const GLint memberCount = ResourceProperty(program, GL_UNIFORM_BLOCK, block, GL_NUM_ACTIVE_VARIABLES);
        platform::Vector<GLint> members(static_cast<size_t>(memberCount));
        const GLenum property = GL_ACTIVE_VARIABLES;
        if (memberCount > 0) {
            glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, block, 1, &property, memberCount, nullptr,
                                   members.data());
        }
        // The members are indices into the GL_UNIFORM interface, which is why their names and
        // offsets are asked for there and not from the block.
        for (const GLint member : members) {
            const auto index = static_cast<GLuint>(member);
            const platform::String variable = ResourceName(program, GL_UNIFORM, index);
            const ShaderVariable* entry = nullptr;
            for (uint32_t v = 0; v < buffer->variableCount; ++v) {
                // ResourceName has cut a trailing "[0]", so an array GL reports as "Weights[0]"
                // matches a table entry "Weights".
                if (buffer->variables[v].name && variable == buffer->variables[v].name) entry = &buffer->variables[v];
            }
            if (!entry) {
                report.add("variable %s is not in the table", variable);
                continue;
            }
            const GLint offset = ResourceProperty(program, GL_UNIFORM, index, GL_OFFSET);
            // The offset must match exactly: data laid out by the table would otherwise be read as
            // another variable.
            if (static_cast<uint32_t>(offset) != entry->startOffset) {
                report.add("variable %s is at %lld, the table says %lld", variable, offset, entry->startOffset);
            }
            const uint32_t bytes = MemberBytes(program, index);
            // Fewer bytes than the table's are accepted, as its size may include padding that
            // MemberBytes leaves out.
            if (bytes > entry->size) report.add("variable %s takes %lld bytes, the table says %lld", variable, bytes, entry->size);
        }
    }
}

// Covers what CheckBlocks does not: images and samplers, which are uniforms outside blocks, and
// then the storage blocks. Each kind has its own numbering rule.
void CheckUniforms(GLuint program, const ShaderCode& code, uint32_t stage, Report& report) {
    const GLint uniforms = ActiveCount(program, GL_UNIFORM);
    for (GLint u = 0; u < uniforms; ++u) {
        const auto index = static_cast<GLuint>(u);
        // A block index of -1 marks a uniform outside every block; the members of blocks were
        // compared in CheckBlocks.
        if (ResourceProperty(program, GL_UNIFORM, index, GL_BLOCK_INDEX) != -1) continue;
        const platform::String name = ResourceName(program, GL_UNIFORM, index);
        const GLint type = ResourceProperty(program, GL_UNIFORM, index, GL_TYPE);
        if (IsImageType(type)) {
            const ShaderBinding* binding = FindBinding(code, name, IsImage);
            if (!binding) {
                report.add("image %s is not an unordered-access texture of the table", name);
                continue;
            }
            GLint unit = -1;
            // The value of an image uniform is its unit, and straight after linking that is the
            // one the source's layout gave it. Starting from -1 makes a failed query show up as a
            // mismatch.
            glGetUniformiv(program, ResourceProperty(program, GL_UNIFORM, index, GL_LOCATION), &unit);
            // Image units are the bare bind point with no stage offset, because the
            // unordered-access slots are shared between stages.
            if (unit != static_cast<GLint>(binding->bindPoint)) {
                report.add("image %s has unit %lld, the rule gives %lld", name, unit, binding->bindPoint);
            }
            continue;
        }
        // What is neither an image nor a known sampler is a loose value. The pipeline state
        // carries constants in buffers alone, so nothing would set it.
        if (!IsSamplerType(type)) {
            report.add("uniform %s lies outside every block", name);
            continue;
        }
        const ShaderBinding* binding = FindBinding(code, name, IsTexture);
        if (!binding) {
            report.add("sampler %s is not a texture of the table", name);
            continue;
        }
        GLint unit = -1;
        glGetUniformiv(program, ResourceProperty(program, GL_UNIFORM, index, GL_LOCATION), &unit);
        // Texture units are split by stage like constant buffers: bind point 3 in stage 1 is unit
        // kTextureUnitsPerStage + 3.
        const auto expected = static_cast<GLint>(stage * kTextureUnitsPerStage + binding->bindPoint);
        if (unit != expected) report.add("sampler %s has unit %lld, the rule gives %lld", name, unit, expected);
    }
    const GLint storage = ActiveCount(program, GL_SHADER_STORAGE_BLOCK);
    for (GLint s = 0; s < storage; ++s) {
        const auto index = static_cast<GLuint>(s);
        const platform::String name = ResourceName(program, GL_SHADER_STORAGE_BLOCK, index);
        const ShaderBinding* binding = FindBinding(code, name, IsStorage);
        if (!binding) {
            report.add("storage block %s is not a buffer of the table", name);
            continue;
        }
        const GLint glBinding = ResourceProperty(program, GL_SHADER_STORAGE_BLOCK, index, GL_BUFFER_BINDING);
        // Read-write buffers count from one shared base, read-only ones from their stage's range.
        // Bind point 1 is kUnorderedAccessStorageBase + 1 in any stage when writable, but 2 *
        // kStorageBindingsPerStage + 1 in stage 2 when read-only.
        const auto expected = static_cast<GLint>(IsReadWriteStorage(binding->type)
                                                     ? kUnorderedAccessStorageBase + binding->bindPoint
                                                     : stage * kStorageBindingsPerStage + binding->bindPoint);
        if (glBinding != expected) report.add("storage block %s has binding %lld, the rule gives %lld", name, glBinding, expected);
    }
}

void CheckInputs(GLuint program, const ShaderCode& code, Report& report) {
    // Only vertex inputs are matched with an input layout by location; the inputs of later stages
    // come from the stage before.
    if (code.stage != ShaderStage::Vertex) return;
    const GLint inputs = ActiveCount(program, GL_PROGRAM_INPUT);
    for (GLint i = 0; i < inputs; ++i) {
        const auto index = static_cast<GLuint>(i);
        const platform::String name = ResourceName(program, GL_PROGRAM_INPUT, index);
        // Built-in inputs such as gl_VertexID have no location of their own and no entry in the
        // table.
        if (name.compare(0, 3, "gl_") == 0) continue;
        const GLint location = ResourceProperty(program, GL_PROGRAM_INPUT, index, GL_LOCATION);
        // The location is the index into the table's inputs, so it is checked before the access
        // below; -1 means GL gave none.
        if (location < 0 || static_cast<uint32_t>(location) >= code.inputCount) {
            report.add("input %s has location %lld past the table's inputs", name, location);
            continue;
        }
        const ShaderInputParameter& input = code.inputs[location];
        // The index is always written out: semantic "TEXCOORD" with index 1 must be named
        // TEXCOORD1 in the source, and "POSITION" with index 0 must be POSITION0.
        const platform::String expected = platform::String(input.semanticName ? input.semanticName : "") +
                                     platform::ToString(input.semanticIndex);
        if (name != expected) {
            report.addText("input " + name + " at location " + platform::ToString(location) + " is " + expected +
                           " in the table");
        }
    }
}

// The table's own consistency: every constant buffer has a binding, and
// every variable lies inside its buffer.
void CheckTable(const ShaderCode& code, Report& report) {
    // This needs no GL program. It also reaches entries the program does not use, which GL's
    // introspection does not list.
    for (uint32_t i = 0; i < code.constantBufferCount; ++i) {
        const ShaderConstantBuffer& buffer = code.constantBuffers[i];
        // Constant buffers are read as whole 16-byte registers.
        if (buffer.size % 16 != 0) report.add("constant buffer %s is not a whole number of registers", buffer.name ? buffer.name : "(null)");
        if (!buffer.name || !FindBinding(code, buffer.name, IsConstantBuffer)) {
            report.add("constant buffer %s has no binding", buffer.name ? buffer.name : "(null)");
        }
        for (uint32_t v = 0; v < buffer.variableCount; ++v) {
            const ShaderVariable& variable = buffer.variables[v];
            // The start is tested first so that the subtraction cannot go below zero, and
            // subtracting avoids a sum that could wrap. In a buffer of 64 bytes, a variable of 32
            // at offset 48 fails, since 32 > 64 - 48.
            if (!variable.name || variable.startOffset > buffer.size || variable.size > buffer.size - variable.startOffset) {
                report.add("variable %s lies outside its buffer", variable.name ? variable.name : "(null)");
            }
        }
    }
    for (uint32_t i = 0; i < code.bindingCount; ++i) {
        const ShaderBinding& binding = code.bindings[i];
        // The limit follows the range the binding is numbered from. Without it a slot would run
        // into the next range: texture slot kTextureUnitsPerStage of stage 0 is the same unit as
        // slot 0 of stage 1. Types not named here, textures among them, get the texture limit.
        const uint32_t limit = binding.type == ShaderInputType::ConstantBuffer             ? kConstantBufferBindingsPerStage
                               : IsImage(binding.type) || IsReadWriteStorage(binding.type) ? kUnorderedAccessSlots
                               : IsStorage(binding.type)                                   ? kStorageBindingsPerStage
                                                                                           : kTextureUnitsPerStage;
        if (!binding.name || binding.bindPoint >= limit) {
            report.add("binding %s has slot %lld past the stage's slots", binding.name ? binding.name : "(null)",
                       binding.bindPoint);
        }
    }
}

// Compiles the code into a separable program and checks it; 0 on failure,
// with the reason in the report.
GLuint CompileAndCheck(const ShaderCode& code, Report& report) {
    // One call compiles, links and marks the program separable. It can return 0 without making a
    // program, so linked starts false and the log is read just when there is a program.
    const GLuint program = glCreateShaderProgramv(GlStage(code.stage), 1, &code.source);
    GLint linked = GL_FALSE;
    if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        platform::String log;
        if (program != 0) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            log.assign(static_cast<size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            log.resize(std::strlen(log.c_str()));
            // The log belongs to the program, so the program is deleted after it has been copied.
            glDeleteProgram(program);
        }
        report.addText("does not compile: " + log);
        return 0;
    }
    const auto stage = static_cast<uint32_t>(code.stage);
    // The checks all run before the verdict, so one report lists every disagreement they find.
    CheckTable(code, report);
    CheckBlocks(program, code, stage, report);
    CheckUniforms(program, code, stage, report);
    CheckInputs(program, code, report);
    // A program that links is still refused when it disagrees with its table, because resources
    // are bound by the table's slots and would reach the wrong ones.
    if (!report.empty()) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

Result CheckStoredProgram(Device* device, const void* code, size_t size, char* message, size_t capacity) {
    auto* impl = dynamic_cast<DeviceImpl*>(device);
    const ShaderCode* stored = ReflectShader(code, size);
    // Cleared before the first return, so that a refused call leaves an empty message and not the
    // caller's old bytes.
    if (message && capacity) message[0] = '\0';
    if (!impl || !stored) return kInvalidArgument;
    if (!impl->enterGl()) return kErrorInvalidCall;
    Report report(*stored);
    // Compiled for the check alone: the program is deleted at once and does not enter the device's
    // map, so a later shader of the same code is compiled again or taken from the precompiler.
    const GLuint program = CompileAndCheck(*stored, report);
    if (program != 0) glDeleteProgram(program);
    // The text goes through "%s" because a compile log may itself contain percent signs; a long
    // report is cut to the capacity.
    if (message && capacity) std::snprintf(message, capacity, "%s", report.text().c_str());
    return program != 0 ? kOk : kFail;
}

// ---------------------------------------------------------------- shader objects

// ---------------------------------------------------------------- compiling ahead

// Compiling a stored program takes the driver milliseconds, even when it has
// the result in its own cache, and the engine makes dozens of shaders while
// it starts. A second context, sharing its objects with the device's, takes
// the stored programs one by one on a thread of its own as soon as the
// device has its context; a shader made later takes the finished program
// and its check's report, so that a bad program is refused by createShader
// and reported exactly as when it was compiled there. A program the thread
// has not started on yet is compiled by the shader's own thread, as before,
// and the thread leaves it out. The thread's context is current without a
// drawable, never on the window (glx_no_drawable.h).
class DeviceImpl::ProgramPrecompiler {
public:
    // Lists the work before the thread exists. The context passed in is owned from here on and
    // deleted by the destructor.
    ProgramPrecompiler(void* display, SDL_GLContext context) : display_(display), context_(context) {
        for (const StoredProgram* entry = StoredProgram::first(); entry; entry = entry->next()) {
            // Malformed entries are left out; createShader refuses such code by the same test.
            if (!ReflectShader(&entry->code(), sizeof(ShaderCode))) continue;
            const auto key = PipelineState::KeyOf(entry->code());
            // Stored programs with equal keys share one entry. The index is the size before the
            // append, so the third distinct program gets 2. entries_ must not grow later: run and
            // take hold references into it while the lock is free.
            if (index_.emplace(key, entries_.size()).second) entries_.emplace_back(&entry->code());
        }
    }

    bool empty() const { return entries_.empty(); }

    void start() { thread_ = std::thread(&ProgramPrecompiler::run, this); }

    ~ProgramPrecompiler() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // run looks at this between programs, so a compile under way is finished first and the
            // destructor waits for it.
            stopping_ = true;
        }
        // The thread must be gone before its context is deleted. It is not joinable when start was
        // not called or failed.
        if (thread_.joinable()) thread_.join();
        SDL_GL_DeleteContext(context_);
    }

    // The program compiled ahead for the code, and its check's report;
    // waits while the thread is on it. False when the thread has not
    // started on it: the caller compiles it, and the thread leaves it out.
    bool take(const ShaderCode& code, GLuint* program, platform::String* report) {
        // The lookup needs no lock, since the index does not change after the constructor; the
        // entry's state does, hence the lock below.
        const auto found = index_.find(PipelineState::KeyOf(code));
        if (found == index_.end()) return false;
        Entry& entry = entries_[found->second];
        std::unique_lock<std::mutex> guard(lock_);
        // Claiming a waiting entry under the lock makes run pass over it, so the two threads do
        // not both compile it.
        if (entry.state == State::Waiting) {
            entry.state = State::Taken;
            return false;
        }
        // The wait releases the lock, which run needs to store its result. Other states pass
        // straight through.
        finished_.wait(guard, [&entry] { return entry.state != State::Compiling; });
        // Skipped and already taken entries end here, and the caller compiles for itself.
        if (entry.state != State::Done) return false;
        // The program is handed over once and belongs to the caller from now on; a second take of
        // the same code returns false.
        entry.state = State::Taken;
        *program = entry.program;
        *report = std::move(entry.report);
        return true;
    }

private:
    // An entry goes from Waiting through Compiling to Done and Taken. A shader that asks early
    // moves it from Waiting straight to Taken, and Skipped marks what the thread will not compile.
    enum class State { Waiting, Compiling, Done, Taken, Skipped };
    struct Entry {
        explicit Entry(const ShaderCode* stored) : code(stored) {}
        const ShaderCode* code;
        State state = State::Waiting;
        GLuint program = 0;
        platform::String report;
    };

    void run() {
        const bool current = MakeCurrentWithoutDrawable(display_, context_);
        // The observer, if set, gets true when this thread has a drawable current, the case the
        // context is meant to avoid.
        if (auto observe = g_ProgramThreadCurrent.load()) observe(current && DrawableCurrentOnThisThread());
        for (Entry& entry : entries_) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (stopping_) break;
                // A shader has claimed this one in take and compiles it on its own thread.
                if (entry.state != State::Waiting) continue;
                // The state is set under the lock and the compile runs outside it, so take can go
                // on claiming other entries meanwhile.
                entry.state = current ? State::Compiling : State::Skipped;
            }
            if (!current) continue;
            Report report(*entry.code);
            const GLuint program = CompileAndCheck(*entry.code, report);
            // The other context may use the program once its making has
            // completed here.
            glFinish();
            {
                std::lock_guard<std::mutex> guard(lock_);
                // State, program and report change under one lock, so a take that sees Done finds
                // the other two filled in.
                entry.state = State::Done;
                entry.program = program;
                entry.report = report.text();
            }
            finished_.notify_all();
        }
        // The context is released before the thread ends, so that the destructor can delete it
        // from another thread.
        if (current) MakeCurrentWithoutDrawable(display_, nullptr);
        // Whatever is left is compiled where it is asked for.
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (Entry& entry : entries_) {
                // Reached with entries left over when stopping_ broke the loop. Marking them
                // Skipped makes a later take return false.
                if (entry.state == State::Waiting || entry.state == State::Compiling) entry.state = State::Skipped;
            }
        }
        finished_.notify_all();
    }

    void* display_;
    SDL_GLContext context_;
    platform::Vector<Entry> entries_;  // fixed once made; states under the lock
    platform::Map<PipelineState::ProgramKey, size_t> index_;
    std::mutex lock_;
    std::condition_variable finished_;
    bool stopping_ = false;
    std::thread thread_;
};

// The device's own context must be current on this thread, because the new one shares objects with
// whichever is current. Every early return leaves the device without a precompiler, and
// ShaderImpl::program then compiles for itself.
void DeviceImpl::startPrecompiler(void* sdlWindow) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // SDL keeps this attribute for later contexts too, so it is put back at once.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making a context makes it current: the device's own context goes back.
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(glContext_));
    // Tested after the device's context has been made current again, so that is restored even when
    // making the second one failed.
    if (!context) return;
    // Where the thread's context cannot be current without a drawable, every
    // program is compiled where it is asked for.
    void* display = GlxDisplayWithoutDrawable(window, glContext_);
    if (!display) {
        SDL_GL_DeleteContext(context);
        return;
    }
    // The precompiler owns the context from here.
    auto* precompiler = new (std::nothrow) ProgramPrecompiler(display, context);
    if (!precompiler) {
        SDL_GL_DeleteContext(context);
        return;
    }
    try {
        // Starting a thread can throw. The object is kept all the same: its entries stay Waiting,
        // and take turns each one down with false, so the caller compiles it.
        if (!precompiler->empty()) precompiler->start();
    } catch (...) {
        // Without the thread every program is compiled where it is asked for.
    }
    precompiler_ = precompiler;
}

void DeviceImpl::stopPrecompiler() {
    // Waits for the program being compiled, if there is one, and deletes the second context.
    // Without a precompiler this deletes null, which does nothing.
    delete precompiler_;
    precompiler_ = nullptr;
}

// Looks in three places, cheapest first: the device's map, where shaders of the same stored
// program meet; then the precompiler; then a compile on this thread. Runs on the GL thread.
GLuint ShaderImpl::program() {
    auto& programs = device_->pipeline().programs;
    const auto key = DeviceImpl::PipelineState::KeyOf(code_);
    const auto found = programs.find(key);
    if (found != programs.end()) return found->second;
    GLuint program = 0;
    platform::String report;
    DeviceImpl::ProgramPrecompiler* precompiler = device_->precompiler();
    // take returns false for programs it does not know or has not begun, and fills both outputs
    // when it returns true. It may block while the thread finishes this very program.
    if (!precompiler || !precompiler->take(code_, &program, &report)) {
        Report here(code_);
        program = CompileAndCheck(code_, here);
        report = here.text();
    }
    // A failure is remembered too, so that draws do not compile it again.
    programs.emplace(key, program);
    // Printed once per program: later calls find the stored 0 in the map and return before this.
    if (program == 0) std::fprintf(stderr, "%s", report.c_str());
    return program;
}

Result DeviceImpl::createShader(ShaderStage stage, const void* code, size_t size, Shader** shader) {
    if (lost()) return kErrorDeviceRemoved;
    const ShaderCode* stored = ReflectShader(code, size);
    // Code stored for one stage is refused for another, since its slots are numbered by its own
    // stage.
    if (!stored || stored->stage != stage) return kInvalidArgument;
    if (const Result injected = InjectedFailure(FailurePoint::CreateShader); Failed(injected)) return injected;
    // A null out-parameter asks for the checks so far alone; nothing is made or compiled, and
    // kFalse says so.
    if (!shader) return kFalse;
    // adopt takes over the reference the new object starts with, so an early return below releases
    // the shader, and detach passes that reference to the caller.
    auto made = Ref<ShaderImpl>::adopt(new ShaderImpl(*this, *stored));
    if (!made) return kOutOfMemory;
    // Compiling here lets a bad program fail at creation and not at a draw. When GL cannot be
    // entered the shader is still returned, and program() compiles it at its first use.
    if (enterGl() && made->program() == 0) return kInvalidArgument;
    *shader = made.detach();
    return kOk;
}

}  // namespace platform::gpu
