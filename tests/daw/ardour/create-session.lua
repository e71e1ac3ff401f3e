-- Builds a session with two Tarquell tracks, one edited after choosing a
-- program and one edited without, records a few notes of the first onto an
-- audio track, saves and closes.
local dir = os.getenv("TQ_SESSION_DIR")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(dir, "reload", 48000), "cannot create the session")

local midiIn = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)

local function addSynth(name)
  local tracks = Session:new_midi_track(midiIn, stereo, false, ARDOUR.PluginInfo(), nil, nil, 1, name,
                                        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  local track = tracks:front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Tarquell", ARDOUR.PluginType.VST3, "")
  assert(not proc:isnil(), "Tarquell is not in Ardour's plug-in list")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot add Tarquell to " .. name)
  return track, proc
end

local function setByLabel(proc, values)
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local v = values[plugin:parameter_label(i)]
    if v ~= nil then ARDOUR.LuaAPI.set_processor_param(proc, i, v) end
  end
end

local edits = { ["Volume"] = 0.25, ["Filter Cutoff"] = 0.3, ["Filter Resonance"] = 0.6 }

local chosen, chosenProc = addSynth("Chosen")
local plugin = chosenProc:to_insert():plugin(0)
local program = plugin:preset_by_label("Choir")
assert(program ~= nil and plugin:load_preset(program), "cannot choose the program")
ARDOUR.LuaAPI.usleep(300000)
setByLabel(chosenProc, edits)

local plain, plainProc = addSynth("Plain")
setByLabel(plainProc, edits)

-- The bounce: the first synth's output recorded on an audio track.
local bounce = Session:new_audio_track(2, 2, nil, 1, "Bounce", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front()
bounce:input():disconnect_all(nil)
for c = 0, 1 do
  bounce:input():audio(c):connect(chosen:output():audio(c):name())
end
bounce:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(300000)

local parser = ARDOUR.RawMidiParser()
local function send(bytes)
  for _, b in ipairs(bytes) do
    if parser:process_byte(b) then
      chosenProc:to_insert():write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
    end
  end
end
for _, note in ipairs({ 48, 52, 55 }) do send({ 0x90, note, 100 }) end
ARDOUR.LuaAPI.usleep(1000000)
for _, note in ipairs({ 48, 52, 55 }) do send({ 0x80, note, 0 }) end
ARDOUR.LuaAPI.usleep(500000)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
bounce:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

for _, t in ipairs({ { "Chosen", chosenProc }, { "Plain", plainProc } }) do
  local pl = t[2]:to_insert():plugin(0)
  for i = 0, pl:parameter_count() - 1 do
    if pl:parameter_is_input(i) then
      print(string.format("param saved %s %d %.9g %s", t[1], i, ARDOUR.LuaAPI.get_processor_param(t[2], i, true), pl:parameter_label(i)))
    end
  end
end

Session:save_state("", false, false, false, false, false)
print("saved")
