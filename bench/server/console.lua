-- wrk script: GETs one route of the operator console with a signed-in session.
--   wrk -t1 -c1 -d10s -s console.lua http://127.0.0.1:PORT -- COOKIE PATH [MOST_OFFSET]
-- COOKIE is "peelora_console=...". In a PATH with "OFFSET" each request puts a random whole number
-- from 0 to MOST_OFFSET there (pages all over a week's standings).
-- done() prints one line "RESULT key=value ..." that tools/bench-server.sh reads.

local cookie, path, most

function init(args)
  cookie = args[1]
  path = args[2]
  most = tonumber(args[3] or "0")
  math.randomseed(104729)
end

function request()
  local target = path
  if most > 0 then target = path:gsub("OFFSET", tostring(math.random(0, most))) end
  return wrk.format("GET", target, { ["Cookie"] = cookie })
end

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT rps=%.1f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f requests=%d non2xx=%d socket_errors=%d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000, summary.requests, e.status, e.connect + e.read + e.write + e.timeout))
end
