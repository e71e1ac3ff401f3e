-- Re-opens the session, lets the engine run, reports what the synths hold
-- and saves the session again.
local dir = os.getenv("TQ_SESSION_DIR")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session(dir, "reload"), "cannot open the session")
-- Values a plug-in reports back reach Ardour's controls over several cycles.
ARDOUR.LuaAPI.usleep(2000000)
for _, name in ipairs({ "Chosen", "Plain" }) do
  local proc = Session:route_by_name(name):nth_plugin(0)
  local pl = proc:to_insert():plugin(0)
  for i = 0, pl:parameter_count() - 1 do
    if pl:parameter_is_input(i) then
      print(string.format("param reopened %s %d %.9g %s", name, i, ARDOUR.LuaAPI.get_processor_param(proc, i, true), pl:parameter_label(i)))
    end
  end
end
Session:save_state("", false, false, false, false, false)
print("saved")
