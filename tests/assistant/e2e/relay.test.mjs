// The official SDK client against `quillfen --mcp`: the handshake, the tool list and a tool call
// with assistant access off, as an assistant app makes them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.env.QUILLFEN_BINARY;
const version = process.env.QUILLFEN_VERSION;
const accessOff = 'AI assistant access is off. Turn it on in Quillfen › Settings › AI Assistants.';
const toolNames = [
  'status', 'apps', 'portfolio', 'suggestions', 'releases', 'asc_get', 'sales_report', 'store_listing',
  'reviews', 'ratings', 'sales_summary', 'subscriptions', 'conversion_funnel', 'app_usage', 'products',
  'pricing', 'release_status', 'performance', 'marketing_surfaces', 'finance_report', 'analytics_report',
  'app_lookup',
];

function withHome(body) {
  return async () => {
    const home = mkdtempSync(join(tmpdir(), 'qf-e2e-'));
    try {
      await body(home);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  };
}

// By default the transport passes on only a handful of variables; the home must be given.
function transport(home) {
  return new StdioClientTransport({
    command: binary,
    args: ['--mcp'],
    env: { ...process.env, QUILLFEN_HOME: home },
    stderr: 'pipe',
  });
}

function children(pid) {
  const tasks = `/proc/${pid}/task`;
  return readdirSync(tasks)
    .map((task) => readFileSync(join(tasks, task, 'children'), 'utf8').trim())
    .filter((list) => list.length > 0);
}

test('the SDK client connects, lists the tools and gets the access-off result', withHome(async (home) => {
  assert.ok(binary, 'QUILLFEN_BINARY names the executable');
  const client = new Client({ name: 'quillfen-e2e', version: '1.0.0' });
  const link = transport(home);
  await client.connect(link);
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'quillfen', version });
    assert.match(client.getInstructions(), /^Two levels, both read-only\. /);
    assert.ok(client.getServerCapabilities().tools);

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), toolNames);

    const result = await client.callTool({ name: 'status', arguments: {} });
    assert.equal(result.isError, true);
    assert.deepEqual(result.content, [{ type: 'text', text: accessOff }]);

    assert.deepEqual(children(link.pid), [], 'no process was started');
  } finally {
    await client.close();
  }
  assert.equal(existsSync(join(home, 'running.lock')), false, 'no application ran in this home');

  const settings = JSON.parse(readFileSync(join(home, 'settings.json'), 'utf8'));
  assert.ok(settings.mcpClients['quillfen-e2e'].$date, 'the client is recorded with the time it said hello');
}));

test('initialize answers each protocol version the SDK speaks with that version', withHome(async (home) => {
  for (const protocolVersion of ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25']) {
    const link = transport(home);
    const reply = new Promise((resolve, reject) => {
      link.onmessage = resolve;
      link.onerror = reject;
    });
    await link.start();
    await link.send({
      jsonrpc: '2.0',
      id: 1,
      method: 'initialize',
      params: { protocolVersion, capabilities: {}, clientInfo: { name: 'bare', version: '0' } },
    });
    const message = await reply;
    await link.close();
    assert.equal(message.id, 1);
    assert.equal(message.result.protocolVersion, protocolVersion);
  }
}));
