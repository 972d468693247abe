// The processor time (s) of a process and all its descendants, from /proc (USER_HZ ticks), for the
// browser benchmarks.
"use strict";
const fs = require("fs");

const ticksPerSecond = 100;

function treeSeconds(root) {
  const parents = new Map(), times = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = fs.readFileSync("/proc/" + name + "/stat", "utf8").replace(/^.*\) /, "").split(" ");
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, time] of times) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) if (p === root) { total += time; break; }
  }
  return total;
}

module.exports = { treeSeconds };
