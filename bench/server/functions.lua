-- wrk script: POSTs one callable function of peelora-server for a random seeded player per
-- request (device ids "bench-device-0" .. "bench-device-(N-1)", made by peelora-bench-seed).
--   wrk -t4 -c64 -d10s -s functions.lua http://127.0.0.1:PORT -- FUNCTION PLAYERS
-- done() prints one line "RESULT key=value ..." that tools/bench-server.sh reads.

local threads = {}

function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end

local name, players, path
local headers = { ["Content-Type"] = "application/json" }

function init(args)
  name = args[1] or "weeklyTop100"
  players = tonumber(args[2] or "1")
  path = "/us-east4/" .. name
  math.randomseed(7919 * id)
end

function request()
  local device = "bench-device-" .. math.random(0, players - 1)
  local body
  if name == "addPointsToUser" then
    body = '{"data":{"userId":"' .. device .. '","pointsToAdd":50,"pointsSource":"FREE-PLAY"}}'
  else
    body = '{"data":{"userId":"' .. device .. '"}}'
  end
  return wrk.format("POST", path, headers, body)
end

function done(summary, latency, requests)
  local e = summary.errors
  local seconds = summary.duration / 1e6
  io.write(string.format(
    "RESULT requests=%d seconds=%.2f rps=%.0f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f non2xx=%d socket_errors=%d\n",
    summary.requests, seconds, summary.requests / seconds,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    e.status, e.connect + e.read + e.write + e.timeout))
end
