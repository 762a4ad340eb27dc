'use strict';
// Runs rsvg-convert on many SVG documents at once, one process per picture, `jobs` at a time.
const { spawn } = require('node:child_process');

function renderOne(job, program) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['-f', 'png', '-w', String(job.width), '-h', String(job.height), '-o', job.outPath], {
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    let errors = '';
    child.stderr.on('data', (d) => {
      errors += d;
    });
    child.on('error', (e) => reject(new Error(`cannot run ${program}: ${e.message}`)));
    child.on('close', (code) => {
      if (code === 0) resolve();
      else reject(new Error(`${program} failed for ${job.outPath} (exit ${code}): ${errors.trim()}`));
    });
    child.stdin.on('error', () => {});
    child.stdin.end(job.svg);
  });
}

async function renderAll(jobs, { concurrency, program = 'rsvg-convert' }) {
  let nextIndex = 0;
  const failures = [];
  async function worker() {
    while (nextIndex < jobs.length) {
      const job = jobs[nextIndex++];
      try {
        await renderOne(job, program);
      } catch (e) {
        failures.push(e.message);
      }
    }
  }
  await Promise.all(Array.from({ length: Math.max(1, concurrency) }, worker));
  if (failures.length > 0) throw new Error(failures.join('\n'));
}

module.exports = { renderAll };
