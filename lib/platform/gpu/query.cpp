// Timestamp and timestamp-disjoint queries on GL timer queries and fences.

#include "platform/gpu/gpu_internal.h"

namespace platform::gpu {
namespace {

// GL timestamps count nanoseconds.
constexpr uint64_t kTimestampFrequency = 1000000000;

// A query holds at most one GL object: a timestamp a timer query, a disjoint query a fence, both
// made in recordEnd. ended_ tells read whether there is a result to ask for.
class QueryImpl final : public Query {
public:
    QueryImpl(DeviceImpl& device, const QueryDesc& desc) : device_(&device), desc_(desc) {}

    void getDesc(QueryDesc* desc) const override { *desc = desc_; }
    uint32_t getDataSize() const override {
        return desc_.type == QueryType::Timestamp ? sizeof(uint64_t) : sizeof(TimestampDisjointData);
    }
    DeviceImpl& device() const { return *device_; }

    // GL thread from here on.
    void recordBegin() {
        if (desc_.type != QueryType::TimestampDisjoint) return;  // a timestamp has no begin
        // Beginning again drops the last round's fence, so read answers kErrorInvalidCall until
        // the next end.
        deleteFence();
        ended_ = false;
    }

    void recordEnd() {
        if (desc_.type == QueryType::Timestamp) {
            // The name is made at the first end and used again; a later end replaces the earlier
            // stamp.
            if (name_ == 0) glCreateQueries(GL_TIMESTAMP, 1, &name_);
            glQueryCounter(name_, GL_TIMESTAMP);
        } else {
            // An end may come without a begin, so the old fence goes here as well, or its handle
            // would be lost.
            deleteFence();
            fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
        ended_ = true;
    }

    Result read(void* data, uint32_t flags) {
        // Before the first end there is no name or fence to hand to GL.
        if (!ended_) return kErrorInvalidCall;
        const bool flush = !(flags & kGetDataDoNotFlush);
        return desc_.type == QueryType::Timestamp ? readTimestamp(data, flush) : readDisjoint(data, flush);
    }

private:
    ~QueryImpl() override {
        if (name_ == 0 && !fence_) return;
        // The handles are captured by value, so the closure does not touch the object being
        // destroyed.
        device_->runGl([name = name_, fence = fence_] {
            if (name != 0) glDeleteQueries(1, &name);
            if (fence) glDeleteSync(fence);
        });
    }

    Result readTimestamp(void* data, bool flush) {
        GLint available = 0;
        glGetQueryObjectiv(name_, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) {
            // Without a flush the counter command could stay queued, and a caller polling in a
            // loop would wait for ever.
            if (flush) glFlush();
            return kFalse;
        }
        GLuint64 stamp = 0;
        glGetQueryObjectui64v(name_, GL_QUERY_RESULT, &stamp);
        if (data) *static_cast<uint64_t*>(data) = stamp;
        return kOk;
    }

    Result readDisjoint(void* data, bool flush) {
        // The timeout of 0 makes this a poll: an unsignalled fence gives kFalse at once. The flush
        // bit serves the same end as glFlush in readTimestamp.
        switch (glClientWaitSync(fence_, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0)) {
            case GL_ALREADY_SIGNALED:
            case GL_CONDITION_SATISFIED: break;
            case GL_TIMEOUT_EXPIRED: return kFalse;
            default: return kFail;
        }
        // GL timer queries stay on one clock; nothing makes them disjoint.
        if (data) *static_cast<TimestampDisjointData*>(data) = TimestampDisjointData{kTimestampFrequency, 0};
        return kOk;
    }

    void deleteFence() {
        if (fence_) glDeleteSync(fence_);
        fence_ = nullptr;
    }

    Ref<DeviceImpl> device_;
    QueryDesc desc_;
    GLuint name_ = 0;
    GLsync fence_ = nullptr;
    bool ended_ = false;
};

// Null, another implementation's query and a query of another device all give null; begin and end
// then do nothing, and getData returns kInvalidArgument.
QueryImpl* OwnQuery(DeviceImpl& device, Query* query) {
    auto* own = dynamic_cast<QueryImpl*>(query);
    return own && &own->device() == &device ? own : nullptr;
}

}  // namespace

Result DeviceImpl::createQuery(const QueryDesc& desc, Query** query) {
    if (lost()) return kErrorDeviceRemoved;
    if (desc.type != QueryType::Timestamp && desc.type != QueryType::TimestampDisjoint) return kNotImplemented;
    if (const Result injected = InjectedFailure(FailurePoint::CreateQuery); Failed(injected)) return injected;
    if (!query) return kFalse;
    auto* created = new QueryImpl(*this, desc);
    if (!created) return kOutOfMemory;
    *query = created;
    return kOk;
}

void ContextImpl::begin(Query* query) {
    QueryImpl* own = OwnQuery(device_, query);
    if (!own) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    // The captured Ref keeps the query alive until the closure has run, even if the caller
    // releases it.
    device_.runGl([own = Ref<QueryImpl>(own)] { own->recordBegin(); });
}

void ContextImpl::end(Query* query) {
    QueryImpl* own = OwnQuery(device_, query);
    if (!own) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([own = Ref<QueryImpl>(own)] { own->recordEnd(); });
}

Result ContextImpl::getData(Query* query, void* data, uint32_t size, uint32_t flags) {
    if (device_.lost()) return kErrorDeviceRemoved;
    QueryImpl* own = OwnQuery(device_, query);
    // Null data asks just whether the result is ready, so its size is not checked. With data the
    // size must match exactly, 8 bytes for a timestamp.
    if (!own || (data && size != own->getDataSize())) return kInvalidArgument;
    const MultithreadImpl::Guard guard(device_.multithread());
    // When GL cannot be entered but the device is not lost, the answer is the same as for a result
    // not ready yet.
    if (!device_.enterGl()) return device_.lost() ? kErrorDeviceRemoved : kFalse;
    return own->read(data, flags);
}

}  // namespace platform::gpu
