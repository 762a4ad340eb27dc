-- wrk script: POSTs one callable function of peelora-server for a random seeded player per
-- request (device ids "bench-device-0" .. "bench-device-(N-1)", made by peelora-bench-seed).
--   wrk -t4 -c64 -d10s -s functions.lua http://127.0.0.1:PORT -- FUNCTION PLAYERS
-- FUNCTION "mix" sends "addPointsToUser" on 10 % of the requests and "weeklyTop100" on the rest.
-- done() prints one line "RESULT key=value ..." that tools/bench-server.sh reads.

local threads = {}

function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end

local name, players
local headers = { ["Content-Type"] = "application/json" }
writes = 0
reads = 0

function init(args)
  name = args[1] or "weeklyTop100"
  players = tonumber(args[2] or "1")
  math.randomseed(7919 * id)
end

local function call(fn, body)
  return wrk.format("POST", "/us-east4/" .. fn, headers, body)
end

local function addPoints(device)
  writes = writes + 1
  return call("addPointsToUser", '{"data":{"userId":"' .. device .. '","pointsToAdd":50,"pointsSource":"FREE-PLAY"}}')
end

local function top(device)
  reads = reads + 1
  return call("weeklyTop100", '{"data":{"userId":"' .. device .. '"}}')
end

function request()
  local device = "bench-device-" .. math.random(0, players - 1)
  if name == "addPointsToUser" or (name == "mix" and math.random(100) <= 10) then
    return addPoints(device)
  elseif name == "weeklyTop100" or name == "mix" then
    return top(device)
  end
  return call(name, '{"data":{"userId":"' .. device .. '"}}')
end

function done(summary, latency, requests)
  local e = summary.errors
  local seconds = summary.duration / 1e6
  local sentReads, sentWrites = 0, 0
  for _, thread in ipairs(threads) do
    sentReads = sentReads + thread:get("reads")
    sentWrites = sentWrites + thread:get("writes")
  end
  -- Requests still in flight at the end were sent but not counted: the shares are of those sent.
  local total = math.max(1, sentReads + sentWrites)
  local rate = summary.requests / seconds
  io.write(string.format(
    "RESULT requests=%d seconds=%.2f rps=%.0f read_rps=%.0f write_rps=%.0f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f non2xx=%d socket_errors=%d\n",
    summary.requests, seconds, rate, rate * sentReads / total, rate * sentWrites / total,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    e.status, e.connect + e.read + e.write + e.timeout))
end
