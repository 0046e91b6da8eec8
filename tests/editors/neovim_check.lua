-- Run by neovim_test.sh inside `nvim --headless`: loads the editor set-up, opens documents and checks
-- what the server sends back through Neovim's own client. Quits with status 0 when every check
-- holds, else prints the first failure and quits with status 1. Every wait is bounded.

local setup = os.getenv("VORN_NVIM_SETUP")
local docs = os.getenv("VORN_NVIM_DOCS")
vim.g.vorn_lsp_cmd = os.getenv("VORN_NVIM_SERVER")

local wait_ms = 30000

local function fail(text)
  error(text, 0)
end

local function write(name, text)
  local path = docs .. "/" .. name
  local file = assert(io.open(path, "wb"))
  file:write(text)
  file:close()
  return path
end

local function open(path)
  vim.cmd("edit " .. vim.fn.fnameescape(path))
  return vim.api.nvim_get_current_buf()
end

local function clients_of(buf)
  local found = {}
  if vim.lsp.get_clients then
    for _, client in ipairs(vim.lsp.get_clients({ bufnr = buf })) do
      table.insert(found, client.id)
    end
  else
    for id in pairs(vim.lsp.buf_get_clients(buf)) do
      table.insert(found, id)
    end
  end
  return found
end

local function e001(buf)
  for _, diagnostic in ipairs(vim.diagnostic.get(buf)) do
    if diagnostic.code == "E001" and diagnostic.source == "vorn" then
      return diagnostic
    end
  end
  return nil
end

local broken_text = "# vorn-version: 0.6.0\nmodule M {\n  instances {\n    r1: \n  }\n}\n"

local valid_text = [[
# vorn-version: 0.6.0
part OpAmp {
    pins {
        inp: input @3
        out: output @1
    }
    symbol: op_amp
}
]]

local hover_markdown = "### part `OpAmp`\n\n"
  .. "**Pins:**\n"
  .. "- `inp`: Input @3\n"
  .. "- `out`: Output @1\n"
  .. "\n"
  .. "**Symbol:** `op_amp`\n\n"

local function check()
  if not (setup and docs and vim.g.vorn_lsp_cmd) then
    fail("VORN_NVIM_SETUP, VORN_NVIM_DOCS and VORN_NVIM_SERVER must be set")
  end
  -- As in a user's editor: file type detection on, which guesses "conf" for unknown files
  -- starting with "#".
  vim.cmd("filetype plugin indent on")
  dofile(setup)

  -- The file types, from the extensions.
  for extension, expected in pairs({ vorn = "vorn", vlib = "vlib", vstyle = "vstyle" }) do
    local buf = open(write("types." .. extension, "# a comment\n"))
    if vim.bo[buf].filetype ~= expected then
      fail(string.format("*.%s got the file type %q, not %q", extension, vim.bo[buf].filetype, expected))
    end
  end

  -- A syntax error comes back as a diagnostic of the buffer.
  local broken = open(write("broken.vorn", broken_text))
  local found = nil
  vim.wait(wait_ms, function()
    found = e001(broken)
    return found ~= nil
  end, 50)
  if not found then
    fail("no E001 from source \"vorn\" within " .. wait_ms .. " ms; the buffer holds: "
      .. vim.inspect(vim.diagnostic.get(broken)))
  end
  if found.lnum ~= 3 or found.col ~= 8 or found.message == "" then
    fail("E001 at the wrong place or without a message: " .. vim.inspect(found))
  end

  -- A second document of the same directory goes to the same client; hover over a part's name.
  local valid = open(write("valid.vorn", valid_text))
  local broken_clients, valid_clients = clients_of(broken), clients_of(valid)
  if #valid_clients ~= 1 or #broken_clients ~= 1 or valid_clients[1] ~= broken_clients[1] then
    fail("the two documents are not on one client: " .. vim.inspect({ broken_clients, valid_clients }))
  end
  local answers, err = vim.lsp.buf_request_sync(valid, "textDocument/hover", {
    textDocument = { uri = vim.uri_from_bufnr(valid) },
    position = { line = 1, character = 6 }, -- in "OpAmp"
  }, wait_ms)
  if not answers then
    fail("no hover answer: " .. tostring(err))
  end
  local answer = answers[valid_clients[1]]
  local contents = answer and answer.result and answer.result.contents
  if not contents or contents.kind ~= "markdown" or contents.value ~= hover_markdown then
    fail("unexpected hover answer: " .. vim.inspect(answers))
  end
end

local ok, problem = pcall(check)
if ok then
  io.stdout:write("neovim: diagnostics and hover came through\n")
  vim.cmd("qall!")
else
  io.stderr:write("\nneovim: " .. tostring(problem) .. "\n")
  vim.cmd("cquit 1")
end
