-- Drives a real Ardour session headless (ardour7-lua, dummy audio backend) around the plug-in.
-- Settings come from the environment:
--   SUVEL_STEP     probe | build | reopen
--   SUVEL_FORMAT   VST3 | LV2
--   SUVEL_SESSION  session folder (its last component is the session name)
--   SUVEL_RATE     sample rate
--   SUVEL_LATENCY  the latency the plug-in must report, in samples
--   SUVEL_CONTROL  (build, VST3) the name of the test's control plug-in, which delays by the same
--                  latency and turns the polarity: it goes on a third track, "Control", bypassed,
--                  and the snapshot "null-test" hears the plain track, the plug-in's track and that one
-- probe:   a new session with the plug-in on one track: checks the latency only.
-- build:   records two seconds of the dummy backend's pink noise on a plain stereo track, puts the
--          same region on a second track through the plug-in, checks the latency, sets "Gain" by
--          name, saves it as the host preset "Suvel Check", turns the plug-in's own Bypass on, and
--          saves the session and two snapshots in which only one of the tracks is heard.
-- reopen:  opens the session again and finds the plug-in's latency, "Gain" and the preset back.
-- Any failed check prints "FAIL: ..." and ends the interpreter with status 1.

local step = os.getenv ("SUVEL_STEP")
local format = os.getenv ("SUVEL_FORMAT")
local folder = os.getenv ("SUVEL_SESSION")
local rate = tonumber (os.getenv ("SUVEL_RATE"))
local latency = tonumber (os.getenv ("SUVEL_LATENCY"))
local name = folder:match ("([^/]+)$")
local controlName = os.getenv ("SUVEL_CONTROL")
local presetName = "Suvel Check"
local gainFraction = 0.75
local failures = 0

local function check (condition, what)
	if condition then
		print ("ok: " .. what)
	else
		print ("FAIL: " .. what)
		failures = failures + 1
	end
end

local function finish ()
	if Session then close_session () end
	os.exit (failures == 0 and 0 or 1)
end

local function pluginType ()
	return format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
end

-- The automation control of a host parameter, by the name the host shows.
local function controlNamed (insert, label)
	local automatable = insert:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if control:desc ().label == label or control:name () == label then
			return control
		end
	end
	return nil
end

local function valueAt (control, fraction)
	local d = control:desc ()
	return d.lower + fraction * (d.upper - d.lower)
end

-- Lets the engine run until the route's latency has settled (the plug-in reports it once active).
local function settledLatency (route, insert)
	local reported = -1
	for _ = 1, 40 do
		ARDOUR.LuaAPI.usleep (100000)
		reported = insert:signal_latency ()
		if reported == latency and route:signal_latency () == latency then break end
	end
	return reported, route:signal_latency ()
end

-- Loading a VST3 preset from this interpreter's own thread waits forever in Ardour 7.3's answer to
-- the plug-in's parameter-change notice (it waits for a GUI thread the interpreter does not run),
-- so the current preset is checked with the LV2 only.
local function checksPreset ()
	return format == "LV2"
end

local function pluginInsertOn (route)
	local processor = route:nth_plugin (0)
	if processor:isnil () then return nil end
	return processor:to_plugininsert ()
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Pink Noise")
backend:set_sample_rate (rate)

if step == "probe" then
	assert (create_session (folder, name, rate), "the session could not be created")
	ARDOUR.LuaAPI.list_plugins () -- reads the plug-in caches
	local track = Session:new_audio_track (2, 2, nil, 1, "Through", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orlavi Suvel", pluginType (), "")
	check (not processor:isnil (), format .. " plug-in found")
	if processor:isnil () then finish () end
	check (track:add_processor_by_index (processor, 0, nil, true), "plug-in inserted")
	local own, route = settledLatency (track, processor:to_plugininsert ())
	check (own == latency, string.format ("plug-in latency %d at %d Hz (expected %d)", own, rate, latency))
	check (route == latency, string.format ("track latency %d at %d Hz (expected %d)", route, rate, latency))
	finish ()
end

if step == "build" then
	assert (create_session (folder, name, rate), "the session could not be created")
	ARDOUR.LuaAPI.list_plugins () -- reads the plug-in caches

	local routes = Session:new_audio_track (2, 2, nil, 2, "Track", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true)
	local plain, through = routes:front (), routes:back ()
	plain:set_name ("Plain")
	through:set_name ("Through")

	-- Two seconds of noise, recorded from the first two capture ports onto the plain track.
	local captures = C.StringVector ()
	AudioEngine:get_physical_inputs (ARDOUR.DataType ("audio"), captures, 0, 0)
	plain:input ():disconnect_all (nil)
	plain:input ():audio (0):connect (captures:at (0))
	plain:input ():audio (1):connect (captures:at (1))
	plain:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (2000000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	plain:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	Session:disable_record (false, false)
	plain:input ():disconnect_all (nil)

	local regions = plain:playlist ():region_list ()
	check (regions:size () == 1, "one region recorded")
	if regions:size () ~= 1 then finish () end
	local region
	for r in regions:iter () do region = r end
	through:playlist ():add_region (ARDOUR.RegionFactory.clone_region (region, false, false),
	                                region:position (), 1, false, 0, 0, false)

	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Orlavi Suvel", pluginType (), "")
	check (not processor:isnil (), format .. " plug-in found")
	if processor:isnil () then finish () end
	check (through:add_processor_by_index (processor, 0, nil, true), "plug-in inserted")
	local insert = processor:to_plugininsert ()

	local own, route = settledLatency (through, insert)
	check (own == latency, string.format ("plug-in latency %d (expected %d)", own, latency))
	check (route == latency, string.format ("track latency %d (expected %d)", route, latency))

	local gain = controlNamed (insert, "Gain")
	check (gain ~= nil, "\"Gain\" found by name")
	if gain == nil then finish () end
	gain:set_value (valueAt (gain, gainFraction), PBD.GroupControlDisposition.NoGroup)
	ARDOUR.LuaAPI.usleep (200000)

	local plugin = insert:plugin (0)
	check (plugin:save_preset (presetName) ~= "", "host preset saved")
	if checksPreset () then
		check (plugin:load_preset (plugin:preset_by_label (presetName)), "host preset loaded")
	end

	-- The control (VST3 only): a third track with the same region through the control plug-in,
	-- bypassed too. It must report the same latency.
	local control = nil
	if controlName ~= nil and format ~= "LV2" then
		control = Session:new_audio_track (2, 2, nil, 1, "Control", ARDOUR.PresentationInfo.max_order,
		                                   ARDOUR.TrackMode.Normal, true):front ()
		control:playlist ():add_region (ARDOUR.RegionFactory.clone_region (region, false, false),
		                                region:position (), 1, false, 0, 0, false)
		local witness = ARDOUR.LuaAPI.new_plugin (Session, controlName, ARDOUR.PluginType.VST3, "")
		check (not witness:isnil (), "control plug-in found")
		if witness:isnil () then finish () end
		check (control:add_processor_by_index (witness, 0, nil, true), "control plug-in inserted")
		local controlBypass = controlNamed (witness:to_plugininsert (), "Bypass")
		check (controlBypass ~= nil, "the control's \"Bypass\" found by name")
		if controlBypass == nil then finish () end
		controlBypass:set_value (controlBypass:desc ().upper, PBD.GroupControlDisposition.NoGroup)
		local _, controlRoute = settledLatency (control, witness:to_plugininsert ())
		check (controlRoute == latency, string.format ("control track latency %d (expected %d)", controlRoute, latency))
	end

	-- One snapshot per set of heard tracks, for the command-line exports; then the session itself. A
	-- mute takes effect in the engine's next cycle, so each waits a moment before it is saved.
	local function saveHearing (heard, snapshot)
		local isHeard, names = {}, {}
		for _, route in ipairs (heard) do
			isHeard[route:name ()] = true
			names[#names + 1] = route:name ()
		end
		local tracks = { plain, through, control } -- control may be nil: ipairs stops there
		for _, route in ipairs (tracks) do
			route:mute_control ():set_value (isHeard[route:name ()] and 0 or 1, PBD.GroupControlDisposition.NoGroup)
		end
		ARDOUR.LuaAPI.usleep (300000)
		local right = true
		for _, route in ipairs (tracks) do
			right = right and (route:muted () ~= (isHeard[route:name ()] == true))
		end
		check (right, "only " .. table.concat (names, " and ") .. " heard in " .. snapshot)
		Session:save_state (snapshot, false, false, false, false, false)
	end
	-- The plug-in's track alone, processing: its exports must agree with each other.
	saveHearing ({ through }, "processed-only")

	-- The plug-in's own Bypass, a host parameter. (An LV2 host drives it through the plug-in's enabled
	-- port instead, which the framework's LV2 wrapper copies into it every block; Ardour sets that port
	-- from its own bypass, and then counts the plug-in's latency as 0, so the LV2 has no latency-
	-- matched bypass in Ardour to test.)
	if format ~= "LV2" then
		local bypass = controlNamed (insert, "Bypass")
		check (bypass ~= nil, "\"Bypass\" found by name")
		if bypass == nil then finish () end
		bypass:set_value (bypass:desc ().upper, PBD.GroupControlDisposition.NoGroup)
		ARDOUR.LuaAPI.usleep (300000)
		own, route = settledLatency (through, insert)
		check (route == latency, string.format ("track latency %d with the Bypass on (expected %d)", route, latency))
	end

	saveHearing ({ through }, "through-only")
	saveHearing ({ plain }, "plain-only")
	if control ~= nil then
		-- The plain track, the plug-in's and the control's, whose polarity cancels the plug-in's.
		saveHearing ({ plain, through, control }, "null-test")
	end
	saveHearing ({ plain, through }, "")
	finish ()
end

assert (load_session (folder, name), "the session could not be opened")
local through = Session:route_by_name ("Through")
check (not through:isnil (), "track found again")
local insert = pluginInsertOn (through)
check (insert ~= nil, "plug-in found again")
if insert == nil then finish () end

local own, route = settledLatency (through, insert)
check (own == latency, string.format ("plug-in latency %d (expected %d)", own, latency))
check (route == latency, string.format ("track latency %d (expected %d)", route, latency))

if step == "reopen" then
	ARDOUR.LuaAPI.usleep (500000) -- the LV2 tells its restored values in its first blocks
	-- Ardour shows an LV2's values only as the plug-in reports them; the test runner reads the LV2's
	-- restored "Gain" from its saved state instead.
	local gain = controlNamed (insert, "Gain")
	check (gain ~= nil, "\"Gain\" found by name")
	if gain ~= nil and format ~= "LV2" then
		local expected = valueAt (gain, gainFraction)
		local value = gain:get_value ()
		check (math.abs (value - expected) <= 1.0e-3 * (gain:desc ().upper - gain:desc ().lower),
		       string.format ("\"Gain\" back at %.4f (expected %.4f)", value, expected))
	end
	if checksPreset () then
		local last = insert:plugin (0):last_preset ()
		check (last.valid and last.label == presetName,
		       string.format ("current preset \"%s\" (expected \"%s\")", tostring (last.label), presetName))
	end
	-- Saved again, the plug-in's state is what it restored.
	Session:save_state ("", false, false, false, false, false)
end

finish ()
