/*
 * Builds the ports, nets, module style rules and flow edges of a module from their parse nodes.
 * Each public function walks its block's children and hands each matching element to a private
 * builder. Each builder scans the element's children by rule and keeps text as written. Where a
 * child of the same kind repeats, the later one overwrites the earlier; the node's span is stamped
 * last. Only flow edges can be dropped, and only when they name no ref.
 */
#include "syntax/build_nets_ports.hpp"

// Ports, nets, module style rules and flow edges. Everything stays text as written; the design
// model judges it.
#include <utility>

#include "syntax/build_bundle.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_instance.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/trim.hpp"
#include "text/quote.hpp"

namespace vorn {
namespace {

// The digits of a `slot_number`: one digit alone is followed by the blanks and comment that the
// node takes in after it, which are no part of the number.
std::string_view slot_digits(std::string_view text) {
  // Example: "2  // top" is cut at the comment to "2  ", then stripped of trailing blanks and tabs
  // to "2".
  text = text.substr(0, text.find("//"));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

PortDef build_port(ParseNode node, const LineIndex& lines) {
  PortDef port;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::port_name:
        port.name = first_child_text(child);
        break;
      case Rule::port_type:
        for (ParseNode type : child.children()) {
          // Inside a `port_type`, the last electrical or bundle type child wins and other children
          // are ignored; a bare `electrical_type` child sets the same field.
          if (type.rule() == Rule::electrical_type || type.rule() == Rule::bundle_type_ref) {
            port.port_type = type.text();
          }
        }
        break;
      case Rule::electrical_type:
        port.port_type = child.text();
        break;
      case Rule::port_direction:
        port.direction = child.text();
        break;
      case Rule::port_side_spec: {
        PortSide side;
        for (ParseNode part : child.children()) {
          if (part.rule() == Rule::side_name) {
            side.side_name = part.text();
          } else if (part.rule() == Rule::slot_number) {
            // Digits that do not parse as a u32 give slot 1.
            side.slot = parse_u32(slot_digits(part.text())).value_or(1);
          }
        }
        // A later side spec replaces the earlier one whole, not field by field.
        port.side = std::move(side);
        break;
      }
      default:
        break;
    }
  }
  port.span = span_of(node, lines);
  return port;
}

NetDef build_net(ParseNode node, const LineIndex& lines) {
  NetDef net;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::net_name:
        net.name = first_child_text(child);
        break;
      case Rule::electrical_type:
        net.electrical_type = child.text();
        break;
      case Rule::net_def_body:
        for (ParseNode entry : child.children()) {
          if (entry.rule() != Rule::net_def_entry) continue;
          for (ParseNode item : entry.children()) {
            if (item.rule() == Rule::net_def_label_only_entry) {
              for (ParseNode value : item.children()) {
                // Only the text "true" sets label_only; any other bool text clears it, and the
                // last such entry wins.
                if (value.rule() == Rule::bool_value) net.label_only = value.text() == "true";
              }
            } else if (item.rule() == Rule::net_def_symbol_entry) {
              for (ParseNode ref : item.children()) {
                if (ref.rule() == Rule::symbol_template_ref) {
                  // With several symbol refs the last one wins.
                  net.symbol = build_symbol_template_ref(ref, lines);
                }
              }
            }
          }
        }
        break;
      default:
        break;
    }
  }
  net.span = span_of(node, lines);
  return net;
}

ModuleStyleRule build_style_rule(ParseNode node, const LineIndex& lines) {
  ModuleStyleRule rule;
  for (ParseNode child : node.children()) {
    if (child.rule() != Rule::module_style_selector) continue;
    ParseNode::Range kinds = child.children();
    // Each selector node first resets the selector to Universal, so an empty selector, or one of
    // another kind, leaves the rule universal.
    rule.selector.value = ModuleStyleSelector::Universal{};
    if (kinds.empty()) continue;
    ParseNode kind = *kinds.begin();
    if (kind.rule() == Rule::module_style_type_selector) {
      rule.selector.value = ModuleStyleSelector::Type{std::string(kind.text())};
    } else if (kind.rule() == Rule::module_style_id_selector) {
      // An id selector keeps only its first child's text, while a type selector keeps its whole
      // text.
      rule.selector.value = ModuleStyleSelector::Id{std::string(first_child_text(kind))};
    }
  }
  // Declarations sit among the rule's children, after its selector.
  rule.declarations = build_inline_style(node, lines);
  rule.span = span_of(node, lines);
  return rule;
}

std::optional<FlowEdge> build_flow_edge(ParseNode node, const LineIndex& lines) {
  FlowEdge edge;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::flow_ref) {
      // Refs and arrows go into two separate lists in source order: a chain of three refs joined
      // by two arrows gives three refs and two arrows. Each ref is trimmed of Unicode blanks.
      edge.refs.push_back(FlowRef{std::string(trim_unicode(child.text())), span_of(child, lines)});
    } else if (child.rule() == Rule::flow_arrow) {
      FlowArrow arrow;
      for (ParseNode label : child.children()) {
        if (label.rule() != Rule::flow_arrow_label) continue;
        for (ParseNode content : label.children()) {
          if (content.rule() == Rule::flow_label_content) {
            // An arrow without a label keeps the default label; with several labels the last wins.
            // Quotes are stripped after trimming.
            arrow.label = std::string(strip_quotes(trim_unicode(content.text())));
          }
        }
      }
      arrow.span = span_of(child, lines);
      edge.arrows.push_back(std::move(arrow));
    }
  }
  // An edge without any ref is dropped even if it has arrows, and build_flow then skips it.
  if (edge.refs.empty()) return std::nullopt;
  edge.span = span_of(node, lines);
  return edge;
}

}  // namespace

std::vector<PortDef> build_ports(ParseNode block, const LineIndex& lines) {
  std::vector<PortDef> ports;
  for (ParseNode child : block.children()) {
    // Children of other rules are skipped, so the result holds only port definitions, in source
    // order.
    if (child.rule() == Rule::port_def) ports.push_back(build_port(child, lines));
  }
  return ports;
}

std::vector<NetDef> build_nets(ParseNode block, const LineIndex& lines) {
  std::vector<NetDef> nets;
  for (ParseNode child : block.children()) {
    if (child.rule() == Rule::net_def) nets.push_back(build_net(child, lines));
  }
  return nets;
}

std::vector<ModuleStyleRule> build_module_style(ParseNode block, const LineIndex& lines) {
  std::vector<ModuleStyleRule> rules;
  for (ParseNode child : block.children()) {
    if (child.rule() == Rule::module_style_rule) rules.push_back(build_style_rule(child, lines));
  }
  return rules;
}

std::vector<FlowEdge> build_flow(ParseNode block, const LineIndex& lines) {
  std::vector<FlowEdge> edges;
  for (ParseNode child : block.children()) {
    if (child.rule() != Rule::flow_edge) continue;
    // Only edges that build_flow_edge returns are kept, so the result can be shorter than the
    // number of `flow_edge` children.
    if (std::optional<FlowEdge> edge = build_flow_edge(child, lines)) edges.push_back(std::move(*edge));
  }
  return edges;
}

}  // namespace vorn
