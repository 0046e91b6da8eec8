-- Run by neovim_test.sh inside `nvim --headless`: loads the editor set-up, opens documents and uses
-- the server the way a user does, through the keys and options that the set-up wires (K, gd, <C-]>,
-- gr, gO, <C-x><C-o>), reading back what Neovim shows. Quits with status 0 when every check holds,
-- else prints the first failure and quits with status 1. Every wait polls up to a bound.

local setup = os.getenv("VORN_NVIM_SETUP")
local docs = os.getenv("VORN_NVIM_DOCS")
vim.g.vorn_lsp_cmd = os.getenv("VORN_NVIM_SERVER")

local wait_ms = 30000

local function fail(text)
  error(text, 0)
end

local function wait_for(what, predicate)
  if not vim.wait(wait_ms, predicate, 50) then
    fail(what .. " within " .. wait_ms .. " ms")
  end
end

-- What the server published, by document URI, as sent; recorded before the editor's own handler
-- turns it into buffer diagnostics (which cannot tell "nothing published yet" from "no findings").
local published = {}
local publish_diagnostics = vim.lsp.handlers["textDocument/publishDiagnostics"]
vim.lsp.handlers["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
  if result and result.uri then
    published[result.uri] = result.diagnostics
  end
  return publish_diagnostics(err, result, ctx, config)
end

local notifications = {}
vim.notify = function(message, level)
  table.insert(notifications, { message = message, level = level })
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

local function wait_published(buf)
  local uri = vim.uri_from_bufnr(buf)
  wait_for("no diagnostics published for " .. uri, function()
    return published[uri] ~= nil
  end)
  return published[uri]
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

-- Puts the cursor on the first occurrence of `word` in the line that first holds `line_text`
-- (plain text, not a pattern), and returns that line's 0-based number and the word's byte column.
local function cursor_to(buf, line_text, word)
  for index, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    local line_start = line:find(line_text, 1, true)
    if line_start then
      local column = assert(line:find(word, line_start, true), word .. " is not in " .. line)
      vim.api.nvim_win_set_cursor(0, { index, column - 1 })
      return index - 1, column - 1
    end
  end
  fail("no line holding " .. line_text)
end

-- Typed keys, with the user's mappings, run to the end before this returns.
local function press(keys, flags)
  local typed = vim.api.nvim_replace_termcodes(keys, true, false, true)
  vim.api.nvim_feedkeys(typed, flags or "mx", false)
end

local function floating_windows()
  local found = {}
  for _, win in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(win).relative ~= "" then
      table.insert(found, win)
    end
  end
  return found
end

-- Presses K and returns the lines of the hover window that opens; closes it again.
local function hover_lines()
  for _, win in ipairs(floating_windows()) do
    vim.api.nvim_win_close(win, true)
  end
  press("K")
  local win = nil
  wait_for("no hover window after K", function()
    win = floating_windows()[1]
    return win ~= nil
  end)
  local lines = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(win), 0, -1, false)
  vim.api.nvim_win_close(win, true)
  return lines
end

local function expect_lines(what, got, expected)
  if not vim.deep_equal(got, expected) then
    fail(what .. ": expected " .. vim.inspect(expected) .. ", got " .. vim.inspect(got))
  end
end

-- Presses `keys` on `word` in the line holding `line_text` and waits for the jump into the file
-- whose path ends in `file_end`, onto the line that starts with `target`; then returns to `buf`.
local function expect_jump(buf, keys, line_text, word, file_end, target)
  cursor_to(buf, line_text, word)
  press(keys)
  wait_for(keys .. " on " .. word .. " did not open a file ending in " .. file_end, function()
    return vim.endswith(vim.api.nvim_buf_get_name(0), file_end)
  end)
  local line = vim.api.nvim_get_current_line()
  if not vim.startswith(line, target) then
    fail(keys .. " on " .. word .. " landed on " .. vim.inspect(line) .. ", not on " .. target)
  end
  vim.api.nvim_set_current_buf(buf)
end

-- Presses `keys` and returns the entries that appear in the quickfix or the location list (which
-- one depends on Neovim's version); closes its window and returns to `buf`.
local function listed_after(buf, keys)
  vim.fn.setqflist({})
  vim.fn.setloclist(0, {})
  press(keys)
  local items = {}
  wait_for("no list after " .. keys, function()
    items = vim.fn.getqflist()
    if #items == 0 then
      items = vim.fn.getloclist(0)
    end
    return #items > 0
  end)
  vim.cmd("cclose | lclose")
  vim.api.nvim_set_current_buf(buf)
  return items
end

-- Types `text` in a new line below the cursor, then <C-x><C-o>; returns the words of the completion
-- menu and the line as it stands after accepting the selected one. Insert mode stays on until the
-- menu is filled (the client fills it when the answer arrives) or the bound has passed.
local function complete_line(text)
  local words, deadline = nil, vim.loop.now() + wait_ms
  local timer = vim.loop.new_timer()
  timer:start(50, 50, vim.schedule_wrap(function()
    local items = vim.fn.complete_info({ "items" }).items
    if not words and (#items > 0 or vim.loop.now() > deadline) then
      timer:stop()
      words = vim.tbl_map(function(item)
        return item.word
      end, items)
      press("<C-y><Esc>", "n")
    end
  end))
  press("o" .. text .. "<C-x><C-o>", "mx!")
  timer:close()
  return words or {}, vim.api.nvim_get_current_line()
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

module Amp {
    instances {
        U1: OpAmp
    }
}

module Board {
    instances {
        A1: Amp
    }
}
]]

-- An instance line with astral characters (one character, two UTF-16 units each) before an error
-- and before a word that hover knows.
local astral_text = valid_text:gsub("        U1: OpAmp\n", "%0"
  .. "        U2: OpAmp(label: \"😀😀😀\", gain: nowhere) place: U1(10, 0)\n")

local misspelt_text = "# vorn-version: 0.6.0\nmodule M {\n  instances {\n    U2: Timer55\n"
  .. "    B1: block(kind: \"amp\")\n  }\n}\n"

local function check()
  if not (setup and docs and vim.g.vorn_lsp_cmd) then
    fail("VORN_NVIM_SETUP, VORN_NVIM_DOCS and VORN_NVIM_SERVER must be set")
  end
  -- As in a user's editor: file type detection on, which guesses "conf" for unknown files
  -- starting with "#".
  vim.cmd("filetype plugin indent on")
  dofile(setup)
  local checkout = vim.fn.fnamemodify(setup, ":p:h:h:h")

  -- The file types and comment strings, from the extensions.
  for extension, comment in pairs({ vorn = "// %s", vlib = "// %s", vstyle = "/* %s */" }) do
    local buf = open(write("types." .. extension, "# a comment\n"))
    if vim.bo[buf].filetype ~= extension or vim.bo[buf].commentstring ~= comment then
      fail(string.format("*.%s got the file type %q and the comment string %q", extension,
        vim.bo[buf].filetype, vim.bo[buf].commentstring))
    end
  end

  -- A syntax error comes back as a diagnostic of the buffer.
  local broken = open(write("broken.vorn", broken_text))
  wait_published(broken)
  local found = vim.diagnostic.get(broken)
  if #found ~= 1 or found[1].code ~= "E001" or found[1].source ~= "vorn" or found[1].lnum ~= 3
    or found[1].col ~= 8 or found[1].message == "" then
    fail("expected one E001 at line 3, column 8, got " .. vim.inspect(found))
  end

  -- A second document of the same directory goes to the same client.
  local valid = open(write("valid.vorn", valid_text))
  local broken_clients, valid_clients = clients_of(broken), clients_of(valid)
  if #valid_clients ~= 1 or #broken_clients ~= 1 or valid_clients[1] ~= broken_clients[1] then
    fail("the two documents are not on one client: " .. vim.inspect({ broken_clients, valid_clients }))
  end
  wait_published(valid)

  -- K on a part's name shows the part.
  cursor_to(valid, "part OpAmp", "OpAmp")
  expect_lines("hover over OpAmp", hover_lines(), {
    "### part `OpAmp`", "", "**Pins:**", "- `inp`: Input @3", "- `out`: Output @1", "",
    "**Symbol:** `op_amp`",
  })

  -- gr lists where a module is used, gO the outline, in the quickfix or the location list.
  local used_at = cursor_to(valid, "A1: Amp", "A1") + 1
  cursor_to(valid, "module Amp", "Amp")
  expect_lines("gr on Amp", vim.tbl_map(function(item)
    return { item.bufnr, item.lnum }
  end, listed_after(valid, "gr")), { { valid, used_at } })
  expect_lines("gO", vim.tbl_map(function(item)
    return item.text
  end, listed_after(valid, "gO")), {
    "[Struct] OpAmp", "[Module] Amp", "[Field] U1", "[Module] Board", "[Field] A1",
  })

  -- The omnifunc offers the document's part.
  cursor_to(valid, "U1: OpAmp", "U1")
  local words, line = complete_line("U2: Op")
  if not vim.tbl_contains(words, "OpAmp") or vim.trim(line) ~= "U2: OpAmp" then
    fail("completing U2: Op offered " .. vim.inspect(words) .. " and left " .. vim.inspect(line))
  end

  -- Positions after characters outside the Basic Multilingual Plane.
  local astral = open(write("astral.vorn", astral_text))
  wait_published(astral)
  local error_line, error_column = cursor_to(astral, "U2: OpAmp", "nowhere")
  found = vim.diagnostic.get(astral)
  if #found ~= 1 or found[1].code ~= "E300" or found[1].lnum ~= error_line
    or found[1].col ~= error_column or found[1].end_col ~= error_column + #"nowhere" then
    fail(string.format("expected E300 at line %d, bytes %d to %d, got %s", error_line, error_column,
      error_column + #"nowhere", vim.inspect(found)))
  end
  cursor_to(astral, "U2: OpAmp", "U1(")
  expect_lines("hover over U1 after astral characters", hover_lines(),
    { "**Instance** `U1` : `OpAmp`", "", "Defined in module `Amp`" })

  -- gd where there is nothing to open: the server's explanation reaches vim.notify, as a warning
  -- for a type that nothing defines, as information for a block primitive.
  local misspelt = open(write("misspelt.vorn", misspelt_text))
  wait_published(misspelt)
  for _, case in ipairs({
    { "U2: Timer55", "Timer55", "Unresolved reference `Timer55` — no target to open", "WARN" },
    { "B1: block", "B1", "No implementation to drill down into (block primitive)", "INFO" },
  }) do
    cursor_to(misspelt, case[1], case[2])
    press("gd")
    local expected = { message = case[3], level = vim.log.levels[case[4]] }
    wait_for(case[4] .. " " .. vim.inspect(case[3]) .. " missing after gd on " .. case[2], function()
      for _, note in ipairs(notifications) do
        if vim.deep_equal(note, expected) then
          return true
        end
      end
      return false
    end)
  end

  -- The example project: no error finding; the built-in parts it imports are one key away.
  local blinker = open(checkout .. "/examples/blinker/blinker.vorn")
  for _, diagnostic in ipairs(wait_published(blinker)) do
    if diagnostic.severity == 1 then
      fail("examples/blinker has an error: " .. vim.inspect(diagnostic))
    end
  end
  expect_jump(blinker, "gd", "U1: Timer555", "Timer555", "/stdlib/parts/ic.vlib", "part Timer555 {")
  expect_jump(blinker, "<C-]>", "D1: LED", "LED", "/stdlib/parts/semiconductor.vlib", "part LED {")
end

local ok, problem = pcall(check)
if ok then
  io.stdout:write("neovim: every feature came through the user's keys\n")
  vim.cmd("qall!")
else
  io.stderr:write("\nneovim: " .. tostring(problem) .. "\n")
  if #notifications > 0 then
    io.stderr:write("messages shown meanwhile: " .. vim.inspect(notifications) .. "\n")
  end
  vim.cmd("cquit 1")
end
