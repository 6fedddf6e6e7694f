/*
 * Runs one LV2 plug-in as a minimal host. The constructor fills in the feature structs,
 * instantiates the plug-in through lilv, replays worker requests queued meanwhile, connects the
 * control and event ports and activates it. After that, each process call rewrites the event port
 * headers, connects the caller's audio buffers, runs the block and hands back the worker's
 * responses. The plug-in calls back into Host through static functions whose handle is the Host
 * itself, so the id table, request count and response queue are all shared state there.
 */
#include "PeerAmp.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

// Must stay at one address once the plug-in is instantiated: the map and schedule handles are this
// pointer, and the features, options and control ports point into its members. PeerAmp holds it by
// unique_ptr, which gives it that fixed place.
struct PeerAmp::Host {
    // URIDs: one number per URI, for the life of the host.
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{this, &Host::mapUri};

    // The worker runs each request at once, in the thread that schedules it;
    // its responses wait for the end of the run, as the interface requires.
    LV2_Worker_Schedule schedule{this, &Host::scheduleWork};
    // Null until the instance exists; scheduleWork reads that as the sign to queue a request
    // instead of running it.
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<char>> pendingRequests;
    std::vector<std::vector<char>> responses;
    long requests = 0;

    // The entries in options hold the addresses of these three values, so they have to outlive the
    // constructor.
    int32_t minBlock = 0;
    int32_t maxBlock = 0;
    float sampleRate = 0.0f;
    std::vector<LV2_Options_Option> options;

    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, nullptr};

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;

    std::vector<float> controls;
    // Atom sequences for the event ports: an empty one in, room for replies out.
    std::vector<std::vector<uint64_t>> atomPorts;
    // Points into the buffers of atomPorts. When the outer vector grows it moves the inner ones,
    // whose storage stays where it is, so these pointers remain valid.
    std::vector<LV2_Atom_Sequence*> atomOutputs;
    LV2_Atom_Sequence* atomInput = nullptr;
    uint32_t atomCapacity = 0;
    int audioIn = -1;
    int audioOut = -1;
    bool controlWordChanged = false;

    LV2_URID id(const char* uri)
    {
        auto it = ids.find(uri);
        if (it != ids.end())
            return it->second;
        // Ids count up from 1, because LV2 reserves 0 to mean no URID. Entries are never erased,
        // so size() + 1 is always a fresh number: the first URI gets 1, the second 2.
        const LV2_URID next = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, next);
        return next;
    }

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Host*>(handle)->id(uri);
    }

    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto* h = static_cast<Host*>(handle);
        const char* bytes = static_cast<const char*>(data);
        // Copied, since the response is delivered only after this call has returned and the worker
        // may reuse its memory by then.
        h->responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    // Needs both worker and instance set. Whatever the plug-in answers comes back through respond,
    // with this Host as the handle.
    void work(uint32_t size, const void* data)
    {
        worker->work(lilv_instance_get_handle(instance), &Host::respond, this, size, data);
    }

    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto* h = static_cast<Host*>(handle);
        // Counted before the test below, so requests made during instantiation are included as
        // well.
        ++h->requests;
        if (!h->worker) {
            // Before its interface is known (during instantiation): later.
            const char* bytes = static_cast<const char*>(data);
            h->pendingRequests.emplace_back(bytes, bytes + size);
            return LV2_WORKER_SUCCESS;
        }
        h->work(size, data);
        return LV2_WORKER_SUCCESS;
    }

    void deliverResponses()
    {
        if (!worker)
            return;
        const LV2_Handle handle = lilv_instance_get_handle(instance);
        for (const std::vector<char>& r : responses)
            worker->work_response(handle, static_cast<uint32_t>(r.size()), r.data());
        responses.clear();
        // end_run is optional in the worker interface and may be null. It is called once per run,
        // after the responses, even when there were none.
        if (worker->end_run)
            worker->end_run(handle);
    }

    // Has to run before each block, as the plug-in overwrites the output headers with what it
    // wrote. An atom's size leaves out its own header, so an empty input sequence has the size of
    // its body struct alone. An output instead announces its free room as a Chunk of atomCapacity
    // bytes.
    void resetAtomPorts()
    {
        if (atomInput) {
            atomInput->atom.size = sizeof(LV2_Atom_Sequence_Body);
            atomInput->atom.type = id(LV2_ATOM__Sequence);
            atomInput->body.unit = 0;
            atomInput->body.pad = 0;
        }
        for (LV2_Atom_Sequence* s : atomOutputs) {
            s->atom.size = atomCapacity;
            s->atom.type = id(LV2_ATOM__Chunk);
        }
    }
};

namespace {

// Owns a node made by lilv.
struct Node {
    Node(LilvWorld* w, const char* uri) : node(lilv_new_uri(w, uri)) {}
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    // A copy would free the same node twice.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    operator const LilvNode*() const { return node; }
    LilvNode* node;
};

} // namespace

PeerAmp::PeerAmp(double rate, int maxBlock) : host(std::make_unique<Host>())
{
    Host& h = *host;
    h.minBlock = 1;
    h.maxBlock = maxBlock;
    h.sampleRate = static_cast<float>(rate);
    const LV2_URID intType = h.id(LV2_ATOM__Int);
    const LV2_URID floatType = h.id(LV2_ATOM__Float);
    h.options = {
        {LV2_OPTIONS_INSTANCE, 0, h.id(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &h.minBlock},
        {LV2_OPTIONS_INSTANCE, 0, h.id(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &h.maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, h.id(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &h.maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, h.id(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &h.sampleRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Taken only after the list is complete: adding to options later could move its storage and
    // leave this pointer behind. The all-zero last entry marks the end of the list for the
    // plug-in.
    h.optionsFeature.data = h.options.data();
    const LV2_Feature* features[] = {&h.mapFeature, &h.scheduleFeature, &h.boundedFeature, &h.optionsFeature,
                                     nullptr};

    h.world = lilv_world_new();
    lilv_world_load_all(h.world);
    const Node uri(h.world, kUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(h.world), uri);
    if (!plugin) {
        lilv_world_free(h.world);
        throw std::runtime_error(std::string("LV2 plug-in not found: ") + kUri + " (Debian package guitarix-lv2)");
    }
    h.instance = lilv_plugin_instantiate(plugin, rate, features);
    if (!h.instance) {
        lilv_world_free(h.world);
        throw std::runtime_error(std::string("LV2 plug-in would not start: ") + kUri);
    }
    // Set before the replay below, since work calls through it. Requests queued during
    // instantiation run now in their original order, and their responses wait for the first
    // process call. Without a worker interface they are dropped.
    h.worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(h.instance, LV2_WORKER__interface));
    for (const std::vector<char>& r : h.pendingRequests)
        if (h.worker)
            h.work(static_cast<uint32_t>(r.size()), r.data());
    h.pendingRequests.clear();

    const Node controlPort(h.world, LV2_CORE__ControlPort);
    const Node audioPort(h.world, LV2_CORE__AudioPort);
    const Node atomPort(h.world, LV2_ATOM__AtomPort);
    const Node inputPort(h.world, LV2_CORE__InputPort);
    const Node toneStackSymbol(lilv_new_string(h.world, "t_model"));
    const Node cabinetSymbol(lilv_new_string(h.world, "c_model"));

    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Sized once for all ports, because each control port is connected to the address of its
    // element; a later resize could break those connections.
    h.controls.assign(ports, 0.0f);
    h.atomCapacity = 8192;
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, inputPort);
        if (lilv_port_is_a(plugin, port, controlPort)) {
            // A NaN differs from itself, so this test catches the ports for which lilv reports no
            // default and gives them 0.
            h.controls[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;
            const LilvNode* symbol = lilv_port_get_symbol(plugin, port);
            if (lilv_node_equals(symbol, toneStackSymbol))
                h.controls[i] = kToneStack;
            if (lilv_node_equals(symbol, cabinetSymbol))
                h.controls[i] = kCabinet;
            lilv_instance_connect_port(h.instance, i, &h.controls[i]);
        } else if (lilv_port_is_a(plugin, port, atomPort)) {
            // The length is rounded up to whole 64-bit words, which also gives atoms their 8-byte
            // alignment. With 8192 bytes of capacity and the 8-byte header, (8 + 8192 + 7) / 8 =
            // 1025 words, or 8200 bytes.
            h.atomPorts.emplace_back((sizeof(LV2_Atom) + h.atomCapacity + 7) / 8, 0);
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(h.atomPorts.back().data());
            if (input)
                h.atomInput = seq;
            else
                h.atomOutputs.push_back(seq);
            lilv_instance_connect_port(h.instance, i, seq);
        } else if (lilv_port_is_a(plugin, port, audioPort)) {
            (input ? h.audioIn : h.audioOut) = static_cast<int>(i);
        } else {
            lilv_instance_connect_port(h.instance, i, nullptr);
        }
    }
    if (h.audioIn < 0 || h.audioOut < 0) {
        lilv_instance_free(h.instance);
        lilv_world_free(h.world);
        throw std::runtime_error("the peer amp has no mono audio input and output");
    }
    lilv_instance_activate(h.instance);
}

PeerAmp::~PeerAmp()
{
    // The reverse of the constructor's order: the instance is deactivated before it is freed, and
    // the world that its plug-in data came from goes last.
    lilv_instance_deactivate(host->instance);
    lilv_instance_free(host->instance);
    lilv_world_free(host->world);
}

void PeerAmp::process(const float* in, float* out, int count)
{
    Host& h = *host;
    const unsigned int controlWord = _mm_getcsr();
    h.resetAtomPorts();
    // LV2 takes a non-const input buffer; the peer only reads it.
    lilv_instance_connect_port(h.instance, static_cast<uint32_t>(h.audioIn), const_cast<float*>(in));
    lilv_instance_connect_port(h.instance, static_cast<uint32_t>(h.audioOut), out);
    lilv_instance_run(h.instance, static_cast<uint32_t>(count));
    // Comes before the control word is restored, so a change made inside work_response is undone
    // too.
    h.deliverResponses();
    if (_mm_getcsr() != controlWord) {
        h.controlWordChanged = true;
        _mm_setcsr(controlWord);
    }
}

long PeerAmp::workRequests() const
{
    return host->requests;
}

bool PeerAmp::changedControlWord() const
{
    return host->controlWordChanged;
}
